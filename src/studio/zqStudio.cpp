// The editor's application: start-up, the idle clock and the About box.
#include "studio/zqStudio.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "gfx/AviTexture.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"
#include "platform/file_open.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "core/random.h"
#include "studio/MainFrm.h"
#include "studio/studio_effect_drivers.h"
#include "studio/studio_files.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"

namespace appkit = plat::appkit;

std::string StartFolder;
std::string ShotsFolder;
std::string ModelsFolder;
int RefRasterFlag = 0;
AnimationClock AnimClock;
bool OrbitOn = false;
bool LightsMoving = false;
bool AnimatedTags = false;
int64_t AnimatedTagsStep = 0;
bool DestroyObjectRunning = false;

namespace {

constexpr size_t kMaxPath = 260;

bool change_directory(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

// A folder's name as it is on disk (folders are found in any case: a game folder may hold
// "SHOTS"); the name itself when there is no such folder.
std::string on_disk(const std::string& folder) { return plat::fs_resolve(folder).value_or(folder); }

}  // namespace

void AnimationClock::Tick(uint32_t now) {
    if (!started) {
        started = true;
        previous = now;
    }
    step = 0.0f;
    if (playing) {
        const float seconds = std::min(static_cast<float>(now - previous) * 0.001f, 1.0f);
        step = seconds * rate;
        if (step >= 666.666015625f) step = 0.0f;
    }
    previous = now;
}

bool effects_running() {
    if (GlobalEffectList().Count() > 0) return true;
    if (Effects.electricity || Effects.sparks || Effects.laserType != 0 || Effects.shockwaveSingle || Effects.blood ||
        Effects.decals || Effects.destroy)
        return true;
    if (SceneEffects.contrailType != 0 || SceneEffects.shockwave || SceneEffects.shield) return true;
    auto* app = appkit::App::Current();
    auto* doc = app ? dynamic_cast<zqStudioDoc*>(app->ActiveDocument()) : nullptr;
    for (int i = 0; doc && i < doc->GetModelCount(); ++i)
        if (const zqModel* m = doc->GetModel(i); m && m->fadeKind != FADE_NONE && m->GetHyperJumpProgress() < 1.0f)
            return true;
    return false;
}

IdleRedraw idle_redraw(int64_t tagStep) {
    if (OrbitOn || LightsMoving || AnimClock.playing || DestroyObjectRunning || effects_running())
        return IdleRedraw::Draw;
    if (AnimatedTags) return tagStep != AnimatedTagsStep ? IdleRedraw::Draw : IdleRedraw::Wait;
    return IdleRedraw::None;
}

void studio_start_folders() {
    StartFolder = plat::fs_current_directory().substr(0, kMaxPath);
    SetGfxStartFolder(StartFolder);  // tag quads play their clips from <start folder>/gfx/avi
    // The folders keep their names as they are on disk, so that the log and the messages name
    // the folder the shots really go to.
    ShotsFolder = on_disk(StartFolder + "/shots");
    if (!change_directory(ShotsFolder)) {
        plat::fs_make_directory(ShotsFolder);  // failure: shots fail later
        ShotsFolder = on_disk(ShotsFolder);
    }
    ModelsFolder = on_disk(StartFolder + "/models");
    if (!change_directory(ModelsFolder)) ModelsFolder = StartFolder;
}

void studio_read_switches(const std::string& commandLine) {
    if (commandLine != "-refraster") return;
    RefRasterFlag = 1;
    // The reference rasteriser here is Mesa's software one; it is chosen when the renderer's
    // OpenGL context is made.
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

zqStudioApp::zqStudioApp() : App("zqStudio") {}

bool zqStudioApp::InitInstance() {
    studio_start_folders();
    studio_read_switches(CommandLine());
    SetRegistryKey("Qorvell");
    LoadStdProfileSettings(8);
    appkit::DocTemplate t;
    t.document = [] { return std::make_unique<zqStudioDoc>(); };
    t.frame = [] { return std::make_unique<CMainFrame>(); };
    t.view = [] { return std::make_unique<zqStudioView>(); };
    t.title = "zqStudio";
    AddDocTemplate(std::move(t));
    // A file named relative to the start folder is found there, whatever folder the steps above
    // left current.
    std::vector<std::string> args = Arguments();
    for (std::string& a : args)
        if (!a.empty() && a[0] != '-' && std::filesystem::path(a).is_relative()) a = StartFolder + "/" + a;
    SetArguments(std::move(args));
    // A kvlsetup.ini refused or of no use is named (standard error, the log) and shown once the
    // window is up: without the game's libraries the models show without their textures.
    std::string setupNotice;
    studio_files_start(StartFolder, ModelsFolder, &setupNotice);
    // A file named on the command line that cannot be opened has had its message (shown over
    // the window); the editor then starts with an empty scene. Only a window that cannot be made
    // ends the start.
    if (!ProcessShellCommand() && !(MainWindow() && OnFileNew())) return false;
    ShowMainWindow();
    if (!setupNotice.empty()) appkit::MessageBox(setupNotice + ".", "", appkit::MB_OK | appkit::MB_ICONINFORMATION);
    DragAcceptFiles();
    kvl::srand(static_cast<uint32_t>(plat::clock_ms()));
    return true;
}

namespace {

// The step of the tags' animations as the editor counts them (the graphics engine's default tag
// tick: the program clock's 100 ms steps).
constexpr int64_t kEditorTagTickMs = 100;

}  // namespace

int zqStudioApp::OnIdle(long count) {
    const int more = App::OnIdle(count);
    AnimClock.Tick(static_cast<uint32_t>(plat::clock_ms()));
    switch (idle_redraw(TagTickSource ? TagTickSource() : 0)) {
    case IdleRedraw::Draw:
        if (auto* view = dynamic_cast<zqStudioView*>(ActiveView())) view->RenderFrame();
        ++idleFrames;
        return 1;
    case IdleRedraw::Wait:
        // Nothing to draw before the tags' next step (the program clock's, as the editor counts
        // them): the loop sleeps until then.
        IdleAgainIn(kEditorTagTickMs - plat::clock_ms() % kEditorTagTickMs);
        return more;
    case IdleRedraw::None: break;
    }
    return more;
}

bool zqStudioApp::OnCommand(int id) {
    if (id == appkit::ID_APP_ABOUT) {
        std::string text = std::string("zqStudio Version ") + kStudioVersion +
                           "\nModel and effects editor of kvl\nMade with SDL2, OpenGL and Dear ImGui";
        if (MainRenderer) text += std::string("\n\n") + MainRenderer->GetName();
        appkit::MessageBox(text, "About zqStudio", appkit::MB_ICONINFORMATION);
        return true;
    }
    return App::OnCommand(id);
}

bool zqStudioApp::OnUpdateCommand(appkit::CmdUI& ui) {
    if (ui.id == appkit::ID_APP_ABOUT) return true;
    return App::OnUpdateCommand(ui);
}

int zqstudio_main(int argc, char** argv) {
    // Without a display there is nothing to edit on: say so before anything is made.
    std::string error;
    if (!plat::video_start(&error)) {
        std::fprintf(stderr, "zqStudio: %s\n", error.c_str());
        return 1;
    }
    // The graphics debug log is made in the folder the editor starts in.
    GraphicsLoggingFlag = 1;
    GfxLog.Open();
    // A file the editor refused is named in its log as well as on standard error.
    plat::file_refusal_hook_install([](std::string_view line) { GfxLog.Write(line); });
    int status = 0;
    {
        zqStudioApp app;
        status = app.Run(argc, argv);
    }
    studio_files_stop();
    GfxLog.Close();
    return status;
}
