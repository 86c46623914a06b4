// The flight view: the view state, the cameras (cockpit look directions, the external camera in
// six modes, the weapon-station view), the screen flash, and draw_all, which composes one flight
// frame in a fixed order.
//
// Space is drawn in view space: a world point p is drawn at V . (p - EyePosition) + t, with V the
// rotation and t the position that draw_all leaves in CameraPlacement. The renderer's view
// transform is never set in flight.
#pragma once

#include <cstdint>
#include <functional>

#include "gfx/gfxmath.h"
#include "gfx/zqSpecialFX.h"
#include "hud/cockpit.h"
#include "hud/region_scene.h"
#include "core/types.h"
#include "core/view_state.h"

struct DynamicObject;
struct RegionRecord;
struct Viewport;

// The view state and the external camera's settings that the world reads are core/view_state.h.
extern DynamicObject* CameraLookTarget;
extern Vector3d FlyByPoint;
extern Vector3d CameraOffset;
extern Vector3d CameraPosition;
extern uint8_t HideCockpit;
extern int DrawnViewState;
extern Matrix4 FrameProjection;
extern int HudCentreX, HudCentreY;
extern int HudHalfHeight;
extern uint32_t FlashColour;              // red bits 24-31, green 16-23, blue 8-15
extern int FlashBrightness;               // 0..1000
extern Viewport* FlightViewport;

// The drawers draw_all calls between its own steps. The Parts that own them install their
// functions; an empty one draws nothing.
struct FlightDrawers {
    std::function<void(Placement&, RegionRecord*)> backdrop;                  // space: sky-box backdrop
    std::function<void(Placement&, int)> sunGlowAndDust;                      // space: sun glow and dust
    std::function<void(uint32_t, uint32_t, Placement&, int, int)> horizon;    // surface: planet horizon
    std::function<void()> lightRamp;                                          // surface: palette light ramp
    std::function<void(RegionRecord*)> objectsTick;                           // region objects' frame pass
    std::function<void(RegionRecord*, Placement&)> regionScene = region_scene_draw;  // planets, structures, objects
    std::function<void()> sun;
    std::function<void()> effects = [] { GlobalEffectList().RunFrame(); };  // the effect list's five passes
    std::function<void(DynamicObject*, int, const char*)> objectDebugText;    // object debug overlay
    std::function<void(RegionRecord*, Placement&, int)> cockpit =             // cockpit overlay and HUD
        [](RegionRecord* region, Placement& camera, int world) { cockpit_overlay_draw(region, camera, world); };
    float terrainVisibility = 6.0f;                                           // terrain fog scale
    uint32_t lightRampColours[2] = {0, 0};                                    // ground/fog and sky
};
FlightDrawers& flight_drawers();

// Draws one flight frame.
void draw_all();
// direction 1 forward, 2 left, 3 right, 4 rear, 5 up, 6 down.
void cockpit_view_select(int direction);
void external_view_select(int preset, int mode);
void external_mode_set(int mode);
void station_view_select(int n);
// kind 0 red, 1 white, 2 cyan, 3 brown.
void screen_flash_start(int kind);
// The flash fades by one unit of brightness per millisecond of frame time, down to 0 (the frame
// driver, once a frame).
void screen_flash_fade(int32_t frame_ms);
// Clears the depth buffer, then the target to the flash colour at the flash brightness.
void frame_clear();
void random_offsets_fill(DynamicObject* craft, int n);
// The view placement from a camera rotation: rows are the rotation's columns 1, 2 and 0 (view x,
// y and forward), and the position is that view rotation times the offset.
void view_rotation_apply(Placement& camera, const Vector3d& offset);
// Releases the flight viewport (program exit).
void flight_view_free();
