// Command numbers of the editor's menus, keys and toolbar (the framework's own are in
// platform/appkit/appkit.h), and the numbers of its resources. The whole list of commands with
// their texts, keys and rules is the command table (studio/command_table.h).
#pragma once

enum StudioResource : int {
    IDR_MAINFRAME = 128,        // main menu, toolbar, accelerators
    IDR_VIEW_TYPE_POPUP = 162,  // the view-type pop-up menu
    IDD_GFX_FILE_DLG = 168,     // the preview file dialog's child template
    IDC_PREVIEW_FRAME = 1146,   // its preview frame
    ID_STATUS_PANE = 59142,     // the status bar's one pane
};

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
    ID_ANIMATION_NONE = 32882,
    ID_ZOOM_EXTENTS = 32884,
    ID_TAG_PRIMITIVES = 32891,
    ID_INSTANCE_UNLOAD_ALL = 32905,
    ID_INSTANCE_SELECT_NONE = 32906,
    ID_FPS = 32958,
    ID_FILE_SAVE_GROUP = 32987,
    ID_SPLIT_VIEW = 33005,
    // Camera modes, selection modes and instances.
    ID_CAMERA_TRACK = 32782,
    ID_CAMERA_FLY = 32783,
    ID_MODE_ROTATE = 32796,
    ID_MODE_MOVE = 32797,
    ID_MODE_SELECT = 32798,
    ID_MODE_SUB_OBJECT = 32809,
    ID_MODE_SPAWN = 32810,
    ID_INSTANCE_UNLOAD = 32811,
    ID_INSTANCE_LOAD = 32824,
    ID_MODE_TOGGLE = 32913,
    ID_CANCEL = 32925,
    ID_GROUND_REPOSITION = 32974,
    ID_PICK_UP = 32975,
    ID_VALIDATE_SCENE = 33018,
    // Tags: display, the drawing tools and the 3D cursor.
    ID_TAG_NAMES = 32993,
    ID_TAG_FONT = 32930,
    ID_TAG_FILTER = 33021,
    ID_TAGS_LIST = 32992,
    ID_DRAW_LINE = 32988,
    ID_DRAW_POLYGON = 32989,
    ID_DRAW_RECTANGLE = 32990,
    ID_POLYGON_SIDES = 32991,
    ID_CURSOR_LEFT = 33007,
    ID_CURSOR_RIGHT = 33008,
    ID_CURSOR_DOWN = 33009,
    ID_CURSOR_UP = 33010,
    ID_CURSOR_BACK = 33011,
    ID_CURSOR_FORWARD = 33012,
    ID_JUMP_NEAREST = 33014,
    ID_PLACE_POINT = 33019,
    // Cameras, viewports and view types.
    ID_LINK_VIEWS = 33015,
    ID_PARALLEL = 33016,
    ID_VIEW_TYPE_FIRST = 32978,    // + n: view type n of the active pane (Free to Isometric)
    ID_SECOND_TYPE_FIRST = 32996,  // + n: view type n of the second display
    ID_VIEW_TYPE_MENU = 33006,
    ID_ISO_ANGLES = 33013,
    ID_ROTATION_ANGLE = 33017,
    ID_MODEL_RESET = 32799,
    ID_CAMERA_FORWARD = 32914,
    ID_CAMERA_BACK = 32915,
    ID_PAN_LEFT = 32916,
    ID_PAN_RIGHT = 32917,
    ID_PAN_UP = 32918,
    ID_PAN_DOWN = 32919,
    ID_TURN_UP = 32920,
    ID_TURN_DOWN = 32921,
    ID_TURN_LEFT = 32976,
    ID_TURN_RIGHT = 32977,
    ID_MOVE_STEP_UP = 32908,
    ID_MOVE_STEP_DOWN = 32922,
    ID_SET_MOVE_STEP = 32907,
    ID_NEAR_UP = 32910,
    ID_NEAR_DOWN = 32923,
    ID_FAR_UP = 32911,
    ID_FAR_DOWN = 32924,
    ID_SET_CLIP_PLANES = 32885,
    ID_CAMERA_MODE_TOGGLE = 32912,
    ID_RES_320 = 33033,
    ID_ORBIT = 32935,
    ID_DUAL_HEAD = 32897,
    ID_LIGHTS_DIALOG = 32928,
    ID_DEPTH_BUFFER = 32927,
    ID_SET_OPACITY = 33032,
    ID_UNITS_METERS = 32837,
    ID_UNITS_FEET = 32838,
    ID_UNITS_MILES = 32904,
    // Effect settings and presets.
    ID_ELECTRICITY_SETTINGS = 32934,
    ID_SPARKS_SETTINGS = 32937,
    ID_LASER_SETTINGS = 32940,
    ID_CONTRAIL_SETTINGS = 32945,
    ID_SHOCKWAVE_SETTINGS = 32947,
    ID_SHIELD_SETTINGS = 32955,
    ID_ARMOR_SETTINGS = 32957,
    ID_HYPERJUMP_SETTINGS = 32960,
    ID_BLOOD_SETTINGS = 32967,
    ID_DECAL_SETTINGS = 33024,
    ID_SFX_PRESET_SAVE = 33026,
    ID_SFX_PRESET_LOAD = 33027,
    ID_XPL_PRESET_LOAD = 33028,
    ID_SFX_BASE_RELOAD = 33030,
    // Effect toggles and types.
    ID_ELECTRICITY_ON = 32933,
    ID_SPARKS_ON = 32936,
    ID_LASER_OFF = 32949,
    ID_LASER_TYPE1 = 32950,
    ID_LASER_TYPE2 = 32951,
    ID_CONTRAIL_OFF = 32942,
    ID_CONTRAIL_TYPE1 = 32943,
    ID_CONTRAIL_TYPE2 = 32944,
    ID_CONTRAIL_TYPE3 = 32964,
    ID_CONTRAIL_TYPE4 = 32968,
    ID_SHOCKWAVE_ON = 32946,
    ID_SHOCKWAVE_SINGLE = 32948,
    ID_SHIELD_ON = 32954,
    ID_ARMOR_ON = 32956,
    ID_HYPERJUMP_ON = 32959,
    ID_CLOAKING_ON = 32962,
    ID_BLOOD_ON = 32966,
    ID_DECAL_ON = 33025,
    ID_DECAL_CREATE = 33023,
    ID_DESTROY_OBJECT = 32901,
    ID_BUMP_ON = 32892,
    ID_BUMP_FALLBACK = 32894,
    ID_BUMP_ENVIRONMENT = 32895,
};

// The view's dynamically numbered menu items.
enum StudioDynamicRange : int {
    ID_ANIMATION_FIRST = 1000,    // + n: animation n of the selected instance
    ID_INSTANCE_SELECT_FIRST = 2000,  // + n: select instance n
    ID_NODE_ROOT = 2999,          // "Root" of the node pop-up
    ID_NODE_FIRST = 3000,         // + n: node n of the node pop-up
    ID_INSTANCE_UNLOAD_FIRST = 4000,  // + n: unload instance n
    ID_DYNAMIC_RANGE = 1000,      // items per range
};
