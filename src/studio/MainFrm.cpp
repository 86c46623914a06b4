// The editor's main frame.
#include "studio/MainFrm.h"

#include <SDL.h>

#include "studio/resource.h"

namespace appkit = plat::appkit;
using appkit::MenuItem;

void CMainFrame::OnCreate() {
    Menu() = {
        MenuItem::Popup("&File", {MenuItem::Command("&New\tCtrl+N", appkit::ID_FILE_NEW),
                                  MenuItem::Command("&Open...\tCtrl+O", appkit::ID_FILE_OPEN), MenuItem::Separator(),
                                  MenuItem::Command("Recent File", appkit::ID_FILE_MRU_FIRST), MenuItem::Separator(),
                                  MenuItem::Command("E&xit", appkit::ID_APP_EXIT)}),
        MenuItem::Popup("&Model", {MenuItem::Command("Zoom Extents\tZ", ID_ZOOM_EXTENTS),
                                   MenuItem::Command("Reload Textures\tCtrl+F5", ID_RELOAD_TEXTURES)}),
        MenuItem::Popup(
            "&View",
            {MenuItem::Command("Split View", ID_SPLIT_VIEW), MenuItem::Command("&FPS", ID_FPS),
             MenuItem::Popup("Background", {MenuItem::Command("Toggle", ID_BACKGROUND_TOGGLE)}),
             MenuItem::Popup("Grid", {MenuItem::Command("&Toggle", ID_GRID_TOGGLE)}),
             MenuItem::Popup("Groundplane", {MenuItem::Command("Toggle", ID_GROUNDPLANE_TOGGLE)}),
             MenuItem::Popup("Resolution", {MenuItem::Command("640 x 480", ID_RES_640),
                                            MenuItem::Command("800 x 600", ID_RES_800),
                                            MenuItem::Command("1024 x 768", ID_RES_1024)}),
             MenuItem::Popup("Rendering", {MenuItem::Command("Textured", ID_RENDER_TEXTURED),
                                           MenuItem::Command("Wireframe", ID_RENDER_WIREFRAME)})}),
        MenuItem::Popup("&Lights", {MenuItem::Command("Toggle", ID_LIGHTING_TOGGLE)}),
        MenuItem::Popup("&Help", {MenuItem::Command("&About zqStudio...", appkit::ID_APP_ABOUT)}),
    };
    using A = appkit::Accelerator;
    Accelerators() = {
        {SDLK_n, A::Ctrl, appkit::ID_FILE_NEW},
        {SDLK_o, A::Ctrl, appkit::ID_FILE_OPEN},
        {SDLK_z, 0, ID_ZOOM_EXTENTS},
        {SDLK_F5, A::Ctrl, ID_RELOAD_TEXTURES},
    };
    SetStatusText(0, "");
    SetStatusText(1, "Free");
    SetStatusText(2, animationName_);
}

void CMainFrame::SetAnimationName(const std::string& name) {
    animationName_ = name;
    SetStatusText(2, name);
}
