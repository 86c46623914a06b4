// The view's display commands: playback rate and interpolation, the Animations menu and the
// animation commands, the background picture and sky box, the grid cycle and settings, mipmaps,
// the tried texture, and the screen shot and movie capture commands.
#include <algorithm>

#include "platform/appkit/appkit.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/debugout.h"
#include "studio/MainFrm.h"
#include "studio/ViewDialogs.h"
#include "studio/resource.h"
#include "studio/studio_capture.h"
#include "studio/studio_display.h"
#include "studio/studio_files.h"
#include "studio/zqStudio.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

// Carries out the view's display commands and answers the menu's questions about them.
// DisplayCommand flips a shared switch, opens a dialog or steps the selected model's animation,
// and the cases that break out of its switch share one RenderFrame call at the end. Choosing or
// stepping to an animation goes through StartAnimation, which keeps the frame number, frame count
// and playing speed in step; ShowAnimationFrame then copies the numbers to the main frame. The
// picture, sky box and texture loaders change the scene only once the file has loaded.
// UpdateDisplayCommand has to know the same command ids as DisplayCommand.
bool MipmapsOn = false;

namespace {

constexpr int ID_PLAYBACK_INTERPOLATION = 32832;
constexpr int ID_NEXT_ANIMATION = 32775, ID_PREVIOUS_ANIMATION = 32779, ID_PLAY_STOP = 32776, ID_PAUSE = 32800;
constexpr int ID_NEXT_FRAME = 32781, ID_PREVIOUS_FRAME = 32780;
constexpr int ID_LOAD_IMAGE = 32853, ID_LOAD_SKYBOX = 32926, ID_GRID_CYCLE = 32973, ID_GRID_SETTINGS = 32848;
constexpr int ID_MIPMAPS = 32929, ID_LOAD_NEW_TEXTURE = 33029, ID_RESTORE_TEXTURES = 33031;
constexpr int ID_SCREEN_SHOT = 32777, ID_MOVIE_SHOT = 32931;
// One description and its patterns, parted by a bar and ended by a double bar, as the file
// dialog's filter expects.
constexpr const char* kImageFilter = "Image Files (*.bmp;*.tga;*.pcx)|*.bmp;*.tga;*.pcx||";

// Null when there is no application yet or its main frame is of another class, so every caller
// tests the result before using it.
CMainFrame* main_frame() {
    appkit::App* app = appkit::App::Current();
    return app ? dynamic_cast<CMainFrame*>(app->MainFrame()) : nullptr;
}

// The number of animations of a model (those with a name).
int animation_count(const zqModel& m) {
    // Names are asked for from 0 up until the model returns null, so names at 0, 1 and 2 give 3.
    // The count is also the first index that is not valid.
    int n = 0;
    while (m.GetAnimationName(n)) ++n;
    return n;
}

// Sets the tree's playing speed (1.0: the animation's own rate).
void set_speed(zqModel* node, float speed) {
    // The null test covers a missing child as well as a missing root, because the function calls
    // itself on each child.
    if (!node) return;
    node->animationSpeed = speed;
    for (int i = 0; i < node->GetChildCount(); ++i) set_speed(node->GetChild(i), speed);
}

// The next animation clock tick starts measuring afresh.
void restart_clock() { AnimClock.started = false; }

// Asks for an image file: the path, or "" on Cancel.
std::string ask_image_path() {
    // The dialog accepts only a file that exists, so an empty result means Cancel and callers can
    // use it as the sign to do nothing.
    appkit::FileDialog dialog(true, ".bmp", "", appkit::OFN_HIDEREADONLY | appkit::OFN_FILEMUSTEXIST, kImageFilter);
    if (dialog.DoModal() != appkit::IDOK) return "";
    return dialog.GetPathName();
}

// While it lives, the editor finds loose files in the folder of `path` first.
struct FolderOf {
    // The old folder is copied before the body sets the new one. The object must be a named local:
    // an unnamed temporary would put the old folder back before the load it is meant for.
    explicit FolderOf(const std::string& path) : saved(studio_files_document_folder()) {
        studio_files_set_document_folder(studio_folder_of(path));
    }
    ~FolderOf() { studio_files_set_document_folder(saved); }
    std::string saved;
};

}  // namespace

// The selected node may be a piece deep inside a model; animations and effects are set on the root
// of its tree. Null when nothing is selected.
zqModel* zqStudioView::SelectedInstance() const { return selectedNode ? selectedNode->GetRoot() : nullptr; }

// Has to be called after each change of animationFrame or animationFrameCount, because the main
// frame holds its own copies.
void zqStudioView::ShowAnimationFrame() {
    if (CMainFrame* frame = main_frame()) {
        frame->animationFrame = animationFrame;
        frame->animationFrameCount = animationFrameCount;
    }
}

void zqStudioView::RebuildAnimationMenu() {
    CMainFrame* frame = main_frame();
    // The popup is found through its None item, which also marks the place for the new entries, so
    // that item has to stay in the menu.
    appkit::MenuItem* popup = frame ? frame->FindPopupOf(ID_ANIMATION_NONE) : nullptr;
    if (!popup) return;
    auto& items = popup->items;
    // The entries of the previous selection go first; otherwise each rebuild would add a second
    // set with the same ids.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const appkit::MenuItem& m) {
                                   return m.id >= ID_ANIMATION_FIRST && m.id < ID_ANIMATION_FIRST + ID_DYNAMIC_RANGE;
                               }),
                items.end());
    // The items that remain start without column breaks, so none carries over from the former
    // list.
    for (appkit::MenuItem& m : items) m.columnBreak = false;
    const zqModel* instance = SelectedInstance();
    // The cap keeps the new ids inside the range that the removal above clears. Without a selected
    // model the count is 0 and only the fixed items remain.
    const int count = instance ? std::min(animation_count(*instance), static_cast<int>(ID_DYNAMIC_RANGE)) : 0;
    for (int n = 0; n < count; ++n)
        frame->InsertMenuItem(ID_ANIMATION_NONE, appkit::MenuItem::Command(instance->GetAnimationName(n), ID_ANIMATION_FIRST + n),
                              true);
}

// An index of -1 stands for no animation. The frame count is taken for the new index, and the
// clock is restarted last so that time spent on the former animation does not count toward this
// one.
void zqStudioView::StartAnimation(zqModel& instance, int index) {
    instance.SetAnimation(index, 1);
    animationFrameCount = instance.GetAnimationFrames(index);
    set_speed(&instance, 1.0f);
    instance.SetAnimationFrame(0);
    animationFrame = 0;
    ShowAnimationFrame();
    restart_clock();
}

bool zqStudioView::AnimationItemKnown(int id) const {
    if (id == ID_ANIMATION_NONE) return true;
    const zqModel* instance = SelectedInstance();
    // With three animations, ID_ANIMATION_FIRST + 2 is known and ID_ANIMATION_FIRST + 3 is not.
    // Without a selection only None is known.
    return instance && id >= ID_ANIMATION_FIRST && id - ID_ANIMATION_FIRST < animation_count(*instance);
}

bool zqStudioView::AnimationItemCommand(int id) {
    if (!AnimationItemKnown(id)) return false;
    zqModel* instance = SelectedInstance();
    // Only None gets this far without a selection; it counts as handled though there is nothing to
    // stop.
    if (!instance) return true;
    const int chosen = id == ID_ANIMATION_NONE ? -1 : id - ID_ANIMATION_FIRST;
    if (CMainFrame* frame = main_frame()) {
        const char* before = instance->GetAnimationName(instance->currentAnimation);
        frame->SetAnimationName(before ? before : "None");
    }
    StartAnimation(*instance, chosen);
    return true;
}

// Returns false and leaves the present background as it was when there is no renderer or the file
// does not load.
bool zqStudioView::LoadBackgroundImage(const std::string& path) {
    if (!CurrentRenderer) return false;
    FolderOf folder(path);
    const int handle = CurrentRenderer->LoadTexture(path.c_str(), 0, 8);
    if (handle == -1) {
        appkit::MessageBox("Can't load background picture " + path, "Load Image", appkit::MB_ICONERROR);
        return false;
    }
    // The old picture is released only after the new one is in. When both loads give the same
    // handle it must be kept, since releasing it would drop the picture just loaded.
    if (backgroundTexture >= 0 && backgroundTexture != handle) CurrentRenderer->ReleaseTexture(backgroundTexture);
    backgroundTexture = handle;
    // OnDraw3D chooses by this value: 1 blits the picture, 2 draws the sky box.
    backgroundKind = 1;
    backgroundOn = true;
    return true;
}

bool zqStudioView::LoadSkyBox(const std::string& path) {
    std::string prefix, extension;
    bool loaded = false;
    // A path that does not split into a prefix and an extension, or a missing main renderer, ends
    // in the same message as a face that fails to load.
    if (skybox_name_parts(path, prefix, extension) && MainRenderer) {
        FolderOf folder(path);
        // The faces are loaded into a separate box, so the one in use is replaced only when the
        // new one is complete.
        auto sky = std::make_unique<SkyBox>(500.0f, 0xFFFFFF);
        sky->Load(prefix.c_str(), extension.c_str());
        // Every face must have come in; a box with holes keeps the previous background.
        loaded = std::all_of(std::begin(sky->faces), std::end(sky->faces),
                             [](const SkyFace& f) { return !f.tiles.empty() && f.tiles[0].surface; });
        if (loaded) skyBox = std::move(sky);
    }
    if (!loaded) {
        appkit::MessageBox(skybox_failure_text(path));
        return false;
    }
    backgroundKind = 2;
    backgroundOn = true;
    return true;
}

bool zqStudioView::TryTexture(const std::string& path) {
    zqStudioDoc* doc = GetDocument();
    zqModel* first = doc ? doc->GetModel(0) : nullptr;
    if (!CurrentRenderer || !first) return false;
    FolderOf folder(path);
    const int handle = CurrentRenderer->LoadTexture(path.c_str(), 0, 0);
    if (handle == -1) {
        appkit::MessageBox("Can't load texture");
        return false;
    }
    // The handle goes to the document's first model, whatever is selected. ID_RESTORE_TEXTURES
    // later passes -1 in its place.
    first->ReplaceTextures(handle);
    return true;
}

// Returns true for every id it knows, even when there was nothing to do, and false only for a
// foreign one. Cases that return early skip the redraw at the end.
bool zqStudioView::DisplayCommand(int id) {
    // Playback items are recognised by a rate above 0; any other id falls through to the switch.
    // The loop checks the chosen item and clears the rest, like a radio group.
    if (const float rate = playback_rate_of_command(id); rate > 0.0f) {
        AnimClock.rate = rate;
        if (CMainFrame* frame = main_frame())
            for (int item : kPlaybackCommands) frame->CheckMenuItem(item, item == id);
        return true;
    }
    zqModel* instance = SelectedInstance();
    switch (id) {
    case ID_PLAYBACK_INTERPOLATION:
        ModelFrameInterpolation = !ModelFrameInterpolation;
        if (CMainFrame* frame = main_frame()) frame->CheckMenuItem(id, ModelFrameInterpolation);
        return true;
    case ID_NEXT_ANIMATION:
    case ID_PREVIOUS_ANIMATION: {
        if (!instance) return true;
        const int current = instance->currentAnimation;
        const int next = id == ID_NEXT_ANIMATION ? current + 1 : current - 1;
        // The ends do not wrap. With three animations, Next at 2 would give 3 and is ignored, and
        // Previous stops at 0, so it never steps back to None. From -1, Next starts animation 0.
        if (id == ID_NEXT_ANIMATION ? next >= animation_count(*instance) : current <= 0) return true;
        StartAnimation(*instance, next);
        if (CMainFrame* frame = main_frame()) frame->SetAnimationName(instance->GetAnimationName(next));
        break;
    }
    case ID_PLAY_STOP:
        AnimClock.playing = !AnimClock.playing;
        if (instance) {
            // Both starting and stopping rewind to frame 0, which is how this differs from Pause.
            instance->SetAnimation(instance->currentAnimation, 1);
            instance->SetAnimationFrame(0);
        }
        restart_clock();
        animationFrame = 0;
        ShowAnimationFrame();
        plat::debug_output(AnimClock.playing ? "animation playing\n" : "animation stopped\n");
        break;
    case ID_PAUSE:
        AnimClock.playing = !AnimClock.playing;
        if (instance) {
            // The frame reached is read back from the model, so that Next Frame and Previous Frame
            // step on from the pose on screen.
            animationFrame = instance->GetFrame(1);
            ShowAnimationFrame();
        }
        plat::debug_output(AnimClock.playing ? "animation playing\n" : "animation paused\n");
        return true;
    case ID_NEXT_FRAME:
    case ID_PREVIOUS_FRAME: {
        if (!instance) return true;
        const int frame = id == ID_NEXT_FRAME ? animation_next_frame(animationFrame, animationFrameCount)
                                              : animation_previous_frame(animationFrame);
        // A step that leaves the frame number unchanged needs neither a clock restart nor a
        // redraw.
        if (frame == animationFrame) return true;
        animationFrame = frame;
        instance->SetAnimationFrame(frame);
        restart_clock();
        ShowAnimationFrame();
        break;
    }
    case ID_BACKGROUND_TOGGLE:
        backgroundOn = !backgroundOn;
        if (CMainFrame* frame = main_frame()) frame->CheckMenuItem(id, backgroundOn);
        // Switching the background on with no picture loaded and no sky box chosen asks for a
        // picture at once; the nested call does its own redraw.
        if (backgroundOn && backgroundTexture == -1 && backgroundKind != 2) return DisplayCommand(ID_LOAD_IMAGE);
        break;
    case ID_LOAD_IMAGE: {
        const std::string path = ask_image_path();
        if (!path.empty()) LoadBackgroundImage(path);
        // The load sets backgroundOn itself when it succeeds, so the check mark is brought into
        // line after it.
        if (CMainFrame* frame = main_frame()) frame->CheckMenuItem(ID_BACKGROUND_TOGGLE, backgroundOn);
        break;
    }
    case ID_LOAD_SKYBOX: {
        const std::string path = ask_image_path();
        if (!path.empty()) LoadSkyBox(path);
        if (CMainFrame* frame = main_frame()) frame->CheckMenuItem(ID_BACKGROUND_TOGGLE, backgroundOn);
        break;
    }
    case ID_GRID_CYCLE: screen_grid_cycle(ScreenGridOn, ScreenGridType); break;
    case ID_GRID_SETTINGS: {
        GridDialog& dialog = GridSettings();
        // The dialog object outlives the command and the grid cycle can change the type in
        // between, so its fields are filled from the current settings each time.
        dialog.type = ScreenGridType;
        dialog.sizeX = GridSizeX;
        dialog.sizeY = GridSizeY;
        dialog.colour = GridColour;
        if (dialog.DoModal() != appkit::IDOK) return true;
        // The type is held to 0 or 1, so a 2 from the dialog becomes 1. Cancel has returned
        // already and changes nothing.
        ScreenGridType = std::clamp(dialog.type, 0, 1);
        GridSizeX = dialog.sizeX;
        GridSizeY = dialog.sizeY;
        GridColour = dialog.colour;
        break;
    }
    case ID_MIPMAPS:
        MipmapsOn = !MipmapsOn;
        for (GfxD3D* g : {MainRenderer, SecondRenderer})
            if (g) {
                // The renderer's flag is set before the reload so that the textures come in under
                // the new setting.
                g->mipmaps = MipmapsOn;
                g->ReloadTextures();
            }
        break;
    case ID_LOAD_NEW_TEXTURE: {
        const std::string path = ask_image_path();
        if (path.empty() || !TryTexture(path)) return true;
        break;
    }
    case ID_RESTORE_TEXTURES:
        if (zqStudioDoc* doc = GetDocument(); doc && doc->GetModel(0)) doc->GetModel(0)->ReplaceTextures(-1);
        break;
    // Only a request: the RenderFrame call below takes the shot before it ends the scene, and
    // clears the flag.
    case ID_SCREEN_SHOT: screenShotRequested = true; break;
    case ID_MOVIE_SHOT:
        // While recording, each RenderFrame writes a movie frame, so the call below already
        // delivers the first one after a successful start.
        if (Movie().recording) Movie().Stop();
        else if (MainRenderer) Movie().Start(*MainRenderer);
        break;
    default: return false;
    }
    RenderFrame();
    return true;
}

bool zqStudioView::UpdateDisplayCommand(appkit::CmdUI& ui) {
    // The check marks of the playback rates and of interpolation are set by DisplayCommand when
    // they change, so here these ids are only acknowledged.
    if (playback_rate_of_command(ui.id) > 0.0f) return true;
    switch (ui.id) {
    case ID_PLAY_STOP: ui.checked = AnimClock.playing; return true;
    case ID_MIPMAPS: ui.checked = MipmapsOn; return true;
    case ID_MOVIE_SHOT: ui.checked = Movie().recording; return true;
    case ID_BACKGROUND_TOGGLE: ui.checked = backgroundOn; return true;
    case ID_PLAYBACK_INTERPOLATION:
    case ID_NEXT_ANIMATION:
    case ID_PREVIOUS_ANIMATION:
    case ID_PAUSE:
    case ID_NEXT_FRAME:
    case ID_PREVIOUS_FRAME:
    case ID_LOAD_IMAGE:
    case ID_LOAD_SKYBOX:
    case ID_GRID_CYCLE:
    case ID_GRID_SETTINGS:
    case ID_LOAD_NEW_TEXTURE:
    case ID_RESTORE_TEXTURES:
    case ID_SCREEN_SHOT: return true;
    default: return false;
    }
}
