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
int32_t CameraSequence = 0;
