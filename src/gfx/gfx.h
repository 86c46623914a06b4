// The renderer interface. The game and the editor draw only through a GfxDevice: a fixed table of
// 115 virtual operations (declared below in table order; callers and the editor rely on that
// order), plus the state every device has: the requested display mode, eight viewports, the 17
// cached render states with their save stacks, the two bitmap archives and the default texture
// format. GfxD3D (gfx/GfxD3D.h) is the implementation over the platform device (platform/d3d).
//
// Units and conventions: texture handles are non-negative ints, -1 for none; colours are
// 0xAARRGGBB; angles in degrees; viewports measure y upward from the bottom of the render target,
// while text positions and clip rectangles measure y downward from the top.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfxmath.h"
#include "platform/d3d/d3d.h"

// A bitmap read from an image file (gfx/bitmap.h).
struct GfxBitmap;
namespace plat {
class Font;
}
// A font handle for queued text: the address of a plat::Font (platform/font.h) that the caller
// loads, owns and keeps alive while texts in it are queued; null asks for the device's own
// fallback face. Make one with gfx_font_handle.
using GfxFontHandle = const void*;
inline GfxFontHandle gfx_font_handle(const plat::Font* font) { return font; }

// The cached render states. Ids 1, 3, 4, 5 and 6 store the device value minus one (fill 0 point,
// 1 wireframe, 2 solid; blend 0 zero, 1 one, 4 source alpha, 5 inverse source alpha; cull 0 none,
// 1 clockwise, 2 counter-clockwise; compare 0 never, 1 less, 3 less-or-equal, 7 always).
enum RenderStateId : int {
    RS_ZENABLE = 0,           // 0 off, 1 z-buffer, 2 w-buffer
    RS_FILLMODE = 1,
    RS_ZWRITEENABLE = 2,
    RS_SRCBLEND = 3,
    RS_DESTBLEND = 4,
    RS_CULLMODE = 5,
    RS_ZFUNC = 6,
    RS_ALPHABLENDENABLE = 7,
    RS_FOGENABLE = 8,
    RS_SPECULARENABLE = 9,
    RS_COLORKEYENABLE = 10,
    RS_ZBIAS = 11,
    RS_CLIPPING = 12,
    RS_LIGHTING = 13,
    RS_AMBIENT = 14,
    RS_COLORVERTEX = 15,
    RS_NORMALIZENORMALS = 16,
    RS_COUNT = 17,
};

// One cached render state: the value wanted next, the value last sent, and the save stack whose
// bottom entry (-1) is never popped. -1 means unset and is never sent.
struct RenderStateRecord {
    int32_t value = -1;
    int32_t applied = -1;
    std::vector<int32_t> saved{-1};
};

// A screen rectangle with its own projection. y is the bottom edge, measured upward from the
// bottom of the render target.
struct Viewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t orthographic = 0;  // 0 perspective, otherwise orthographic
    float fov = 0.0f;          // perspective: vertical field of view in degrees; orthographic: view width
    float near = 0.0f;         // near clip distance
    float far = 0.0f;          // far clip distance
    float scaleX = 0.0f;       // derived: 1 / tan(fov * 0.01745329)
    float scaleY = 0.0f;       // derived: width * scaleX / height
    Matrix4 projection;        // derived: the projection built from the fields above

    // Equal in the fields a caller sets (x, y, width, height, orthographic, fov, near, far).
    bool SameSettings(const Viewport& o) const;
};

// Services of the game shell that the graphics engine calls. The resource library is wired in by
// the program's start-up; until then no archive opens (handle 0).
struct GfxShellServices {
    // Opens the resource library of an archive name ("RESLIB4.RES"): handle 1..16, 0 when none.
    std::function<int(int, const char*)> open_archive;
    // Closes every resource library.
    std::function<void()> close_all_archives;
    // Reads a whole file by bare name from an open library: true with its bytes in out.
    std::function<bool(int, const char*, std::vector<uint8_t>&)> read_file;
    // The game's random generator, 0..32767 (until wired: always 0).
    std::function<int()> rand;
};
// Services backed by the resource library (MFSopen, MFSstat and MFSread, MFScloseall) and the
// given random generator; the program's start-up installs them.
GfxShellServices gfx_resource_library_services(std::function<int()> rand);
void gfx_set_shell_services(GfxShellServices services);
const GfxShellServices& gfx_shell_services();

class GfxDevice {
public:
    GfxDevice();

    // --- The renderer interface, in table order. ---

    /*  0 */ virtual ~GfxDevice();
    /*  1 */ virtual int Reserved1(int) = 0;                          // -1
    /*  2 */ virtual int Initialize(void* instance, void* window) = 0; // 1 ready, -1 failed
    /*  3 */ virtual bool HasSecondaryDriver() { return false; }
    /*  4 */ virtual int Shutdown() = 0;                               // 0
    /*  5 */ virtual const char* GetName() = 0;
    /*  6 */ virtual void OnResize(const plat::d3d::Rect& windowRect) = 0;
    /*  7 */ virtual const char* GetTextureName(int handle) = 0;        // null when absent
    /*  8 */ virtual int Reserved8(int) = 0;                            // 0
    /*  9 */ virtual int GetTextureCount() = 0;
    /* 10 */ virtual int Reserved10() = 0;                              // 0
    /* 11 */ virtual int GetTextureWidth(int handle) = 0;               // pixels, 0 when absent
    /* 12 */ virtual int GetTextureHeight(int handle) = 0;
    /* 13 */ virtual int GetTextureMemorySize(int handle) = 0;          // bytes
    /* 14 */ virtual int Reserved14() = 0;                              // 0
    /* 15 */ virtual bool SaveScreenShot(const char* path) = 0;         // 24-bit TGA
    /* 16 */ virtual void SelectViewport(int index) = 0;
    /* 17 */ virtual void SetViewport(int index, const Viewport& viewport) = 0;
    /* 18 */ virtual void SetPerspective(float fovDegrees, float nearZ, float farZ) = 0;
    /* 19 */ virtual void SetOrthographic(float width, float nearZ, float farZ) = 0;
    /* 20 */ virtual void GetProjectionRaw(float out[16]) = 0;
    /* 21 */ virtual void GetProjection(Matrix4& out) = 0;
    /* 22 */ virtual void LoadProjectionRaw(const float m[16]) = 0;
    /* 23 */ virtual void LoadProjection(const Matrix4& m) = 0;
    /* 24 */ virtual void LoadProjectionIdentity() = 0;
    /* 25 */ virtual void PushProjection() = 0;
    /* 26 */ virtual void PopProjection() = 0;
    /* 27 */ virtual void MultiplyWorld(const Matrix4& m) = 0;          // world = m x world
    /* 28 */ virtual void LoadWorldIdentity() = 0;
    /* 29 */ virtual void PushWorld() = 0;
    /* 30 */ virtual void PopWorld() = 0;
    /* 31 */ virtual void GetWorldRaw(float out[16]) = 0;
    /* 32 */ virtual void GetWorld(Matrix4& out) = 0;
    /* 33 */ virtual void LoadWorldRaw(const float m[16]) = 0;
    /* 34 */ virtual void LoadWorld(const Matrix4& m) = 0;
    /* 35 */ virtual void MultiplyView(const Matrix4& m) = 0;           // view = m x view
    /* 36 */ virtual void GetViewRaw(float out[16]) = 0;
    /* 37 */ virtual void GetView(Matrix4& out) = 0;
    /* 38 */ virtual void LoadViewRaw(const float m[16]) = 0;
    /* 39 */ virtual void LoadView(const Matrix4& m) = 0;
    /* 40 */ virtual void LoadViewIdentity() = 0;
    /* 41 */ virtual void PushView() = 0;
    /* 42 */ virtual void PopView() = 0;
    /* 43 */ virtual int LoadTexture(const char* name, int format, int flags) = 0;  // handle or -1
    /* 44 */ virtual int FindTexture(const char* name, bool localOnly) = 0;        // handle or -1
    /* 45 */ virtual int CreateTextureFromBitmap(GfxBitmap* /*bitmap*/, int /*format*/, int /*flags*/) { return -1; }
    /* 46 */ virtual int CreateTexture(int width, int height, const char* name, int format, int flags) = 0;
    /* 47 */ virtual void* LockTexture(int /*handle*/, int* /*format*/, int* /*bytesPerPixel*/) { return nullptr; }
    /* 48 */ virtual int UnlockTexture(int /*handle*/, void* /*pixels*/) { return 0; }
    /* 49 */ virtual void ReleaseTexture(int handle) = 0;
    /* 50 */ virtual void SetTexture(int handle, int stage) = 0;         // negative handle unbinds
    /* 51 */ virtual void ReloadTextures() = 0;
    /* 52 */ virtual int GetTextureKind(int handle) = 0;                 // 0 ordinary, 1 bump pair
    /* 53 */ virtual int Reserved53(int) = 0;                            // -1
    /* 54 */ virtual void Reserved54(int, int, int, int) = 0;
    /* 55 */ virtual void BlitTexture(int handle, int, int) = 0;         // over the whole target
    /* 56 */ virtual void Reserved56(int, int, int, int, int, int, int, int, int) = 0;
    /* 57 */ virtual void Reserved57(int, int, int, int, int, int, int, int, int) = 0;
    /* 58 */ virtual void Clear(uint32_t flags) = 0;                     // 1 target, 2 z, 4 stencil
    /* 59 */ virtual void Flip() = 0;
    /* 60 */ virtual void BeginScene() = 0;
    /* 61 */ virtual void EndScene() = 0;
    /* 62 */ virtual void SetFog(int mode, float start, float end, float density, uint32_t colour) = 0;
    /* 63 */ virtual void SetClearValue(int kind, const void* value) = 0; // 1 colour, 2 depth, 4 stencil
    /* 64 */ virtual void SetTextureFactor(uint32_t colour) = 0;
    /* 65 */ virtual void ApplyStates() = 0;
    /* 66 */ virtual void SetMaterial(const plat::d3d::Material& material) = 0;
    /* 67 */ virtual void GetMaterial(plat::d3d::Material& out) = 0;
    /* 68 */ virtual void SetTextureStageState(int stage, int type, uint32_t value) = 0;
    /* 69 */ virtual bool SupportsWBuffer() { return false; }
    /* 70 */ virtual void DrawTriangle(const float p0[3], const float p1[3], const float p2[3],
                                       const float t0[2], const float t1[2], const float t2[2]) = 0;
    /* 71 */ virtual void DrawIndexedStrided(const void* /*vertices*/, const float* /*normals*/, int /*format*/,
                                             int /*vertexCount*/, const uint16_t* /*indices*/,
                                             int /*indexCount*/, int /*primitiveType*/) {}
    /* 72 */ virtual void DrawIndexed(const void* vertices, int format, int vertexCount,
                                      const uint16_t* indices, int indexCount, int primitiveType) = 0;
    /* 73 */ virtual void DrawLine(const Vector3& from, const Vector3& to, uint32_t colour) = 0;
    /* 74 */ virtual void DrawLineXYZ(float x0, float y0, float z0, float x1, float y1, float z1,
                                      uint32_t colour) = 0;
    /* 75 */ virtual void DrawBox(const Vector3& min, const Vector3& max, uint32_t colour) = 0;
    /* 76 */ virtual void DrawCube(float halfSize) = 0;
    /* 77 */ virtual void NotImplemented(int) = 0;
    /* 78 */ virtual void DrawAxes(const Matrix4& m, float length) = 0;
    /* 79 */ virtual void FlushText() = 0;
    /* 80 */ virtual void QueueText(const char* text, int x, int y, uint32_t colour, GfxFontHandle font,
                                    int flags, bool clip, int left, int top, int right, int bottom,
                                    uint32_t background) = 0;
    /* 81 */ virtual void DrawAxes2(const Matrix4& m, float length) = 0;
    /* 82 */ virtual int Reserved82(int, int) = 0;                       // 1
    /* 83 */ virtual int Reserved83() = 0;                               // 0
    /* 84 */ virtual int Reserved84(int, int, int) = 0;                  // 1
    /* 85 */ virtual void Reserved85(int) = 0;
    /* 86 */ virtual int AddLight() = 0;                                 // light index
    /* 87 */ virtual void SetLightPosition(int /*index*/, const Vector3& /*v*/) {}
    /* 88 */ virtual void SetStoredVector(const Vector3& v) = 0;
    /* 89 */ virtual void GetStoredVector(Vector3& out) = 0;
    /* 90 */ virtual int GetLightCount() { return 0; }
    /* 91 */ virtual int GetLightIndex(int /*n*/) { return -1; }
    /* 92 */ virtual void RemoveLight(int /*index*/) {}
    /* 93 */ virtual void SetLightDirection(int /*index*/, const Vector3& /*v*/) {}
    /* 94 */ virtual void SetLightDiffuse(int /*index*/, uint32_t /*colour*/) {}
    /* 95 */ virtual void SetLightSpecular(int /*index*/, uint32_t /*colour*/) {}
    /* 96 */ virtual void SetLightAmbient(int /*index*/, uint32_t /*colour*/) {}
    /* 97 */ virtual void SetLightRange(int /*index*/, float /*range*/) {}
    /* 98 */ virtual void SetLightFalloff(int /*index*/, float /*falloff*/) {}
    /* 99 */ virtual void SetLightAttenuation(int /*index*/, float /*a0*/, float /*a1*/, float /*a2*/) {}
    /*100 */ virtual void SetLightCone(int /*index*/, float /*theta*/, float /*phi*/) {}
    /*101 */ virtual void EnableLight(int /*index*/, bool /*on*/) {}
    /*102 */ virtual void SetLightType(int /*index*/, int /*kind*/) {}          // 0 point, 1 spot, 2 directional
    /*103 */ virtual void GetLightType(int /*index*/, int& /*kind*/) {}
    /*104 */ virtual void GetLightDirection(int /*index*/, Vector3& /*out*/) {}
    /*105 */ virtual void GetLightPosition(int /*index*/, Vector3& /*out*/) {}
    /*106 */ virtual void GetLightDiffuse(int /*index*/, uint32_t& /*colour*/) {}
    /*107 */ virtual void GetLightSpecular(int /*index*/, uint32_t& /*colour*/) {}
    /*108 */ virtual void GetLightAmbient(int /*index*/, uint32_t& /*colour*/) {}
    /*109 */ virtual void GetLightRange(int /*index*/, float& /*range*/) {}
    /*110 */ virtual void GetLightFalloff(int /*index*/, float& /*falloff*/) {}
    /*111 */ virtual void GetLightAttenuation(int /*index*/, float& /*a0*/, float& /*a1*/, float& /*a2*/) {}
    /*112 */ virtual void GetLightCone(int /*index*/, float& /*theta*/, float& /*phi*/) {}
    /*113 */ virtual void IsLightEnabled(int /*index*/, bool& /*on*/) {}
    /*114 */ virtual void SetBumpTexture(int handle) = 0;

    // --- Cached render states (they never touch the device; ApplyStates sends changes). Ids
    // must be 0..16 and pops must match pushes (asserted). ---

    // Stores value as the id's value.
    void SetState(int id, int32_t value);
    // Saves the id's current value; when value is not -1 it then becomes the new value.
    void PushState(int id, int32_t value = -1);
    // Restores the value saved by the matching PushState.
    void PopState(int id);

    // Finds a bitmap file by the bare name after the last backslash of path in the main archive,
    // then the supplemental one, and reads it as BMP, PCX or TGA. None when it is missing
    // (silently) or no reader takes it (logged). w, h: its size; alpha: a TGA named alpha bits.
    std::unique_ptr<GfxBitmap> LoadBitmap(const char* path, int& w, int& h, bool& alpha);
    // Why the last LoadBitmap (or LoadTexture) found no picture: not in the libraries, or not
    // one it can read; empty after one that loaded.
    std::string loadError;

    // Stores the display mode for the next Initialize (full screen = not windowed). Returns 0.
    int SetDisplayMode(bool windowed, int width, int height, int bitsPerPixel, int backBuffers, bool vsync);
    // The format used when a texture operation is passed format 0 (4 = 5:6:5, 6 = 8:8:8:8).
    void SetDefaultTextureFormat(int format) { defaultTextureFormat = format; }

    // Whether a sphere (centre in the space m maps to the camera, radius r) can be seen in the
    // current viewport; k != 0 also culls spheres farther than k * r * 64.
    bool IsSphereVisible(const Matrix4& m, const Vector3& centre, float r, float k);
    // World point to window coordinates of the current viewport (x right, y up from the bottom
    // of the target, z 0..1 depth), through world x view x projection.
    void Project(Vector3& out, const Vector3& world);
    // The inverse of Project.
    void Unproject(Vector3& out, const Vector3& screen);

    // --- Shared state ---
    bool mipmaps = true;
    int defaultTextureFormat = 4;
    std::vector<RenderStateRecord> rstates;
    bool fullScreen = false;
    int modeWidth = 640;
    int modeHeight = 480;
    int modeBitsPerPixel = 16;
    int modeBackBuffers = 2;
    bool modeVSync = false;
    Viewport viewports[8];
    int currentViewport = 0;
    int mainArchive = 0;          // resource library of "RESLIB4.RES"
    int supplementalArchive = 0;  // resource library of "RESLIB2.RES"
};
