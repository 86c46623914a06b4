/*
 * Defines the shared view variables with their start values: cockpit state 0, external camera off
 * but preset to mode 1, and no view target.
 */
#include "core/view_state.h"

int ViewState = 0;
int ExternalCameraOn = 0;
int ExternalCameraMode = 1;
DynamicObject* ViewTarget = nullptr;
RegionRecord* FreeCameraRegion = nullptr;
Vector3d FreeCameraPoint;
float CameraZoom = 2.0f;
Angle CameraYaw = 0, CameraPitch = 0, CameraRoll = 0;
Placement CameraPlacement;
Vector3d EyePosition;
RegionRecord* TacOpsRegion = nullptr;
uint32_t TacopsFilter = 0x7F7FF9;
uint32_t TacopsDisplay = 0x7F;
uint8_t TacopsFromMenu = 0;
int32_t CameraSequence = 0;
