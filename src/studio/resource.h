// Command numbers of the editor's menus, keys and toolbar (the framework's own are in
// platform/appkit/appkit.h).
#pragma once

enum StudioCommand : int {
    ID_RENDER_TEXTURED = 32771,
    ID_RENDER_WIREFRAME = 32773,
    ID_RELOAD_TEXTURES = 32774,
    ID_MODEL_INFO = 32786,
    ID_LIGHTING_TOGGLE = 32787,
    ID_BOUNDING_BOXES = 32791,
    ID_MATRICES = 32793,
    ID_NORMALS = 32794,
    ID_BACKGROUND_TOGGLE = 32806,
    ID_RES_640 = 32814,
    ID_RES_800 = 32815,
    ID_RES_1024 = 32816,
    ID_GRID_TOGGLE = 32864,
    ID_GROUNDPLANE_TOGGLE = 32865,
    ID_ZOOM_EXTENTS = 32884,
    ID_FPS = 32958,
    ID_SPLIT_VIEW = 33005,
};
