// zqStudioApp: the editor's application object, what happens between process start and the first
// frame (start folder, shots and models folders, the "-refraster" switch, settings, the document
// template), and the idle-time clock that drives animation playback and continuous redraw.
#pragma once

#include <cstdint>
#include <string>

#include "platform/appkit/appkit.h"

// The folder the editor started in (at most 260 characters), its "shots" sub-folder, and the
// models folder: the "models" sub-folder when it exists, else the start folder.
extern std::string StartFolder;
extern std::string ShotsFolder;
extern std::string ModelsFolder;
// 1 after the "-refraster" switch: the renderer starts on the software rasteriser.
extern int RefRasterFlag;

// The animation clock of the idle handler.
struct AnimationClock {
    bool started = false;   // the first idle call has set `previous`
    uint32_t previous = 0;  // ms time of the previous idle call
    float step = 0.0f;      // seconds the models advance in the next frame
    bool playing = false;   // set by Play/Stop
    float rate = 1.0f;      // playback rate
    // Takes the time of an idle call (ms): the step becomes (now - previous) s, at most 1.0,
    // times the rate, 0 when nothing plays or the result reaches 666.666 s.
    void Tick(uint32_t now);
};
extern AnimationClock AnimClock;

// The conditions under which the idle handler draws continuously.
extern bool OrbitOn;               // the camera orbits the scene
extern bool LightsMoving;          // revolving lights turn
extern bool AnimatedTags;          // a tag of the scene is animated (set by every scene pass)
extern int64_t AnimatedTagsStep;   // the tags' animation step (TagTickSource) that pass drew
extern bool DestroyObjectRunning;  // the break-up effect runs

// An effect runs: the effect list holds effects, an effect switch that makes effects from frame
// to frame is on (electricity, sparks, laser, contrail, shock waves, shield, blood, decals,
// Destroy Object), or a model of the scene is in a hyper-jump or cloaking fade.
bool effects_running();
// What the idle handler does about the scene (it is called once per display refresh while it
// asks for more).
enum class IdleRedraw {
    None,  // nothing moves: frames come from events and commands only
    Wait,  // the animated tags show the step already drawn: ask again at their next step
    Draw,  // draw a frame
};
// Draw while something moves from frame to frame (the orbit, revolving lights, playback, a
// running effect); with animated tags alone, Draw once their step (tagStep) differs from the
// step last drawn (AnimatedTagsStep), else Wait; None otherwise.
IdleRedraw idle_redraw(int64_t tagStep);

// The program's version text and maker lines of the About box.
constexpr const char* kStudioVersion = "1.37";

class zqStudioApp : public plat::appkit::App {
public:
    zqStudioApp();
    bool InitInstance() override;
    int OnIdle(long count) override;
    // Frames the idle handler drew (for tests).
    long idleFrames = 0;

protected:
    bool OnCommand(int id) override;
    bool OnUpdateCommand(plat::appkit::CmdUI& ui) override;
};

// Start-up steps 1 to 4 of InitInstance on their own (the folders and the switch), for tests.
void studio_start_folders();
void studio_read_switches(const std::string& commandLine);

// The editor's main.
int zqstudio_main(int argc, char** argv);
