// The view the player looks through: the view state, the external camera's settings and the
// region picked on the tactical map. The flight view (hud) owns their meaning; the world reads
// them to know what is watched and to sweep the camera.
#pragma once

#include "core/types.h"

struct DynamicObject;
struct RegionRecord;

// View states: 0..29 cockpit look directions in groups of six by craft kind (the other-craft
// group's left look is 30; 20 is never set), 31 external camera, 32 tactical map, 33 the command
// craft's weapon-station view.
extern int ViewState;
extern int ExternalCameraOn;
extern int ExternalCameraMode;            // 1 chase, 2 orbit, 3 fly-by, 4 fixed point, 5 over-shoulder, 6 destination
extern DynamicObject* ViewTarget;         // null: the player craft
extern RegionRecord* FreeCameraRegion;    // mode 4 only
extern Vector3d FreeCameraPoint;          // mode 4: the fixed camera point
extern float CameraZoom;                  // external distance = 2 x zoom x object radius
extern Angle CameraYaw, CameraPitch, CameraRoll;  // one turn = 2^32
extern Placement CameraPlacement;         // the view's rotation and position of the frame drawn
extern Vector3d EyePosition;              // the eye of the frame drawn
extern RegionRecord* TacOpsRegion;       // the region the tactical map shows, null when not in use
extern uint32_t TacopsFilter;            // the tactical map's filter word (every filter bit on: 0x7F7FF9)
extern uint32_t TacopsDisplay;           // the tactical map's display word (default 0x7F; bit 3: trails)
extern uint8_t TacopsFromMenu;           // set when the map is asked for from a menu
extern int32_t CameraSequence;            // stage of an automatic camera sequence; 0 none
