// GfxD3D: the renderer over the platform device (platform/d3d). The program makes one when its
// window is made, keeps it for the whole run and calls it through GfxDevice; every live GfxD3D is
// chained in the renderer list (newest first).
//
// The world, view and projection transforms live in three matrix stacks (30, 30 and 10 entries)
// whose top entries mirror the device; the eight viewports each carry their own projection.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "platform/d3d/d3d.h"

// A stack of transforms whose top mirrors one device transform.
struct MatrixStack {
    MatrixStack(int capacity, const char* logName, plat::d3d::TransformKind kind);
    std::vector<Matrix4> entries;  // entry 0 is in use from the start (identity)
    int top = 0;                   // index of the top entry
    const char* logName;           // "PM", "MWM" or "WVM"
    plat::d3d::TransformKind kind;
    Matrix4& current() { return entries[static_cast<size_t>(top)]; }
    int capacity() const { return static_cast<int>(entries.size()); }
};

// One texture of the texture table. While it holds a surface, the surface carries one platform
// reference per count.
struct TextureRecord {
    std::string name;        // name loaded under, given to CreateTexture, or "Bitmap <handle>"
    int handle = -1;
    int width = 0;           // pixels per stored row (pitch / bytes per pixel)
    int height = 0;
    int bytesPerPixel = 0;
    int kind = 0;            // 0 ordinary; 1 the base of a bump pair (bump map at handle + 1)
    int format = 0;          // texture format code used (1 4444, 2 1555, 3 555, 4 565, 5 888, 6 8888)
    int flags = 0;           // creation flags: 2 dynamic, 4 no mipmaps, 8 screen pixel format
    bool fileBacked = false; // made by LoadTexture: may be evicted and reloaded
    plat::d3d::Surface* surface = nullptr;
    int count = 0;           // references
    bool resident = false;
    uint32_t lastUse = 0;    // millisecond time of the last binding, lock or load

    void AddRef();
    // Drops one reference: the references left, or -1 (nothing changed) when there is no
    // surface or no reference.
    int Release();
    // Gives back every platform reference and blanks the record.
    void ReleaseAll();
};

// One queued text (positions and clip rectangle in target pixels, top-down; colours are Windows
// colour references 0x00BBGGRR).
struct TextItem {
    int x = 0;
    int y = 0;
    uint32_t colour = 0;
    uint32_t background = 0;
    GfxFontHandle font = nullptr;
    std::string text;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    uint16_t flags = 0;  // 0x3 vertical, 0xC horizontal placement, 0x100 opaque, 0x200 spacing
    bool clip = false;
};

class GfxD3D : public GfxDevice {
public:
    explicit GfxD3D(bool useSecondaryDriver = false);
    ~GfxD3D() override;
    // Makes this renderer the engine's current one (the head of the renderer list, which meshes
    // draw with and load their textures into); returns the one that was current.
    GfxD3D* MakeCurrent();

    int Reserved1(int) override { return -1; }
    int Initialize(void* instance, void* window) override;
    int Shutdown() override;
    const char* GetName() override { return name.c_str(); }
    void OnResize(const plat::d3d::Rect& windowRect) override;
    const char* GetTextureName(int handle) override;
    int Reserved8(int) override { return 0; }
    int GetTextureCount() override;
    int Reserved10() override { return 0; }
    int GetTextureWidth(int handle) override;
    int GetTextureHeight(int handle) override;
    int GetTextureMemorySize(int handle) override;
    int Reserved14() override { return 0; }
    bool SaveScreenShot(const char* path) override;
    // The render target as the bytes of the picture SaveScreenShot writes (an uncompressed TGA,
    // top row first); false (tga empty) without a target or when it cannot be read.
    bool ScreenShotPicture(std::vector<uint8_t>& tga);
    void SelectViewport(int index) override;
    void SetViewport(int index, const Viewport& viewport) override;
    void SetPerspective(float fovDegrees, float nearZ, float farZ) override;
    void SetOrthographic(float width, float nearZ, float farZ) override;
    void GetProjectionRaw(float out[16]) override;
    void GetProjection(Matrix4& out) override;
    void LoadProjectionRaw(const float m[16]) override;
    void LoadProjection(const Matrix4& m) override;
    void LoadProjectionIdentity() override;
    void PushProjection() override;
    void PopProjection() override;
    void MultiplyWorld(const Matrix4& m) override;
    void LoadWorldIdentity() override;
    void PushWorld() override;
    void PopWorld() override;
    void GetWorldRaw(float out[16]) override;
    void GetWorld(Matrix4& out) override;
    void LoadWorldRaw(const float m[16]) override;
    void LoadWorld(const Matrix4& m) override;
    void MultiplyView(const Matrix4& m) override;
    void GetViewRaw(float out[16]) override;
    void GetView(Matrix4& out) override;
    void LoadViewRaw(const float m[16]) override;
    void LoadView(const Matrix4& m) override;
    void LoadViewIdentity() override;
    void PushView() override;
    void PopView() override;
    int LoadTexture(const char* name, int format, int flags) override;
    int FindTexture(const char* name, bool localOnly) override;
    int CreateTextureFromBitmap(GfxBitmap* bitmap, int format, int flags) override;
    int CreateTexture(int width, int height, const char* name, int format, int flags) override;
    void* LockTexture(int handle, int* format, int* bytesPerPixel) override;
    int UnlockTexture(int handle, void* pixels) override;
    void ReleaseTexture(int handle) override;
    void SetTexture(int handle, int stage) override;
    void ReloadTextures() override;
    int GetTextureKind(int handle) override;
    int Reserved53(int) override { return -1; }
    void Reserved54(int, int, int, int) override {}
    void BlitTexture(int handle, int, int) override;
    void Reserved56(int, int, int, int, int, int, int, int, int) override {}
    void Reserved57(int, int, int, int, int, int, int, int, int) override {}
    void Clear(uint32_t flags) override;
    void Flip() override;
    void BeginScene() override;
    void EndScene() override;
    void SetFog(int mode, float start, float end, float density, uint32_t colour) override;
    void SetClearValue(int kind, const void* value) override;
    void SetTextureFactor(uint32_t colour) override;
    void ApplyStates() override;
    void SetMaterial(const plat::d3d::Material& material) override;
    void GetMaterial(plat::d3d::Material& out) override;
    void SetTextureStageState(int stage, int type, uint32_t value) override;
    bool SupportsWBuffer() override;
    void DrawIndexedStrided(const void* vertices, const float* normals, int format, int vertexCount,
                            const uint16_t* indices, int indexCount, int primitiveType) override;
    void DrawTriangle(const float p0[3], const float p1[3], const float p2[3], const float t0[2],
                      const float t1[2], const float t2[2]) override;
    void DrawIndexed(const void* vertices, int format, int vertexCount, const uint16_t* indices,
                     int indexCount, int primitiveType) override;
    void DrawLine(const Vector3& from, const Vector3& to, uint32_t colour) override;
    void DrawLineXYZ(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour) override;
    void DrawBox(const Vector3& min, const Vector3& max, uint32_t colour) override;
    void DrawCube(float halfSize) override;
    void NotImplemented(int) override;
    void DrawAxes(const Matrix4& m, float length) override;
    void FlushText() override;
    void QueueText(const char* text, int x, int y, uint32_t colour, GfxFontHandle font, int flags, bool clip,
                   int left, int top, int right, int bottom, uint32_t background) override;
    void DrawAxes2(const Matrix4& m, float length) override { DrawAxes(m, length); }
    int Reserved82(int, int) override { return 1; }
    int Reserved83() override { return 0; }
    int Reserved84(int, int, int) override { return 1; }
    void Reserved85(int) override {}
    int AddLight() override;
    void SetLightPosition(int index, const Vector3& v) override;
    int GetLightCount() override;
    int GetLightIndex(int n) override;
    void RemoveLight(int index) override;
    void SetLightDirection(int index, const Vector3& v) override;
    void SetLightDiffuse(int index, uint32_t colour) override;
    void SetLightSpecular(int index, uint32_t colour) override;
    void SetLightAmbient(int index, uint32_t colour) override;
    void SetLightRange(int index, float range) override;
    void SetLightFalloff(int index, float falloff) override;
    void SetLightAttenuation(int index, float a0, float a1, float a2) override;
    void SetLightCone(int index, float theta, float phi) override;
    void EnableLight(int index, bool on) override;
    void SetLightType(int index, int kind) override;
    void GetLightType(int index, int& kind) override;
    void GetLightDirection(int index, Vector3& out) override;
    void GetLightPosition(int index, Vector3& out) override;
    void GetLightDiffuse(int index, uint32_t& colour) override;
    void GetLightSpecular(int index, uint32_t& colour) override;
    void GetLightAmbient(int index, uint32_t& colour) override;
    void GetLightRange(int index, float& range) override;
    void GetLightFalloff(int index, float& falloff) override;
    void GetLightAttenuation(int index, float& a0, float& a1, float& a2) override;
    void GetLightCone(int index, float& theta, float& phi) override;
    void IsLightEnabled(int index, bool& on) override;
    void SetStoredVector(const Vector3& v) override { storedVector = v; }
    void GetStoredVector(Vector3& out) override { out = storedVector; }
    void SetBumpTexture(int handle) override;

    // --- Texture table ---
    // Reloads an evicted file texture: true when it holds its surface.
    bool EnsureResident(TextureRecord& record);
    // Releases the surfaces of file textures not used for 60000 ms (after every Flip).
    void EvictIdleTextures();
    // Blanks every record (from Shutdown).
    void ReleaseAllTextures();
    // Makes this renderer's record h a copy of another renderer's record h with count 1.
    void CopyTextureFrom(GfxD3D& other, int handle);
    // The record of a handle, or null (never inserts).
    TextureRecord* FindTextureRecord(int handle);
    // A texture surface of the bitmap with a mipmap chain when mipmaps are on; format in/out:
    // the format code asked for, then the one used. None on failure (logged).
    plat::d3d::Surface* LoadBMPSurface(const GfxBitmap* bitmap, int& format, int flags);
    // The pixel format for a format code, walking the code's fallback row (the code becomes the
    // one found); an empty format (logged) when none is found.
    plat::d3d::PixelFormat ChooseTextureFormat(int& format);
    // The first reported texture format matching a code exactly, or null.
    const plat::d3d::PixelFormat* FindPixelFormat(int format);

    // Draws the lights in use as flare quads (the editor).
    void DrawLightFlares();

    // Sends the current viewport to the device: 1, or -1 after logging the failure.
    int ApplyViewport();
    // The device state set after the device is made (cached states are sent by ApplyStates).
    void SetInitialStates();

    // --- Platform objects (public: the 2D layer, batches and effects use the device directly) ---
    plat::d3d::Driver* pDD = nullptr;
    plat::d3d::Surface* pddsPrimary = nullptr;
    plat::d3d::Surface* pddsTarget = nullptr;  // back buffer (full screen) or off-screen target
    plat::d3d::Surface* pddsZBuffer = nullptr;
    plat::d3d::Device* pd3dDevice = nullptr;
    plat::d3d::Result lastResult = plat::d3d::kOk;

    bool useSecondaryDriver = false;
    int deviceIndex = 0;          // the chosen device of the driver's device list
    bool hardwareDevice = false;
    plat::d3d::DeviceCaps deviceCaps;

    void* hInstance = nullptr;
    void* hWnd = nullptr;
    int width = 0;            // render-target size in pixels (and the last viewport set)
    int height = 0;
    int bitsPerPixel = 16;
    plat::d3d::Rect presentRect;
    plat::d3d::Rect clientRect;
    int backBufferCount = 0;
    int sceneLevel = 0;       // nesting of BeginScene / EndScene

    MatrixStack projStack{10, "PM", plat::d3d::TransformKind::Projection};
    MatrixStack worldStack{30, "MWM", plat::d3d::TransformKind::World};
    MatrixStack viewStack{30, "WVM", plat::d3d::TransformKind::View};

    uint32_t clearColour = 0xFF000000;
    float clearDepth = 1.0f;
    uint32_t clearStencil = 0;

    int fogMode = 0;
    float fogStart = 200.0f;
    float fogEnd = 2000.0f;
    float fogDensity = 0.01f;
    uint32_t fogColour = 0xFF000000;

    float bumpDiagonal = 1.0f;
    float bumpOffDiagonal = 0.0f;
    Vector3 storedVector{1.0f, 1.0f, 1.0f};
    int flareTexture = -1;
    std::map<int, TextureRecord> textures;  // the texture table, by handle
    std::map<int, bool> lights;             // light index -> in use
    float frameTime = 0.1f;   // seconds between the last two flips
    std::string name = "Direct3D Renderer";
    GfxD3D* next = nullptr;   // renderer list link

private:
    void Load(MatrixStack& s, const Matrix4& m);
    void Push(MatrixStack& s);
    void Pop(MatrixStack& s, bool logUnderflow);
    void Get(MatrixStack& s, Matrix4& out);
    void Multiply(MatrixStack& s, const Matrix4& m);
    int CreateSurfaces();
    int CreateWindowedTarget();
    int CreateZBuffer();
    // Reads the device light of an index in use into out: false for an index not in use.
    bool ReadLight(int index, plat::d3d::Light& out);
    void WriteLight(int index, const plat::d3d::Light& light);
    void DrawLines(const float* xyz, int lineCount, uint32_t colour);
};

// Next texture handle; shared by all renderers, never reused.
extern int TextureHandleCounter;
// The texture pixel formats the device reported at start-up, in its order.
extern std::vector<plat::d3d::PixelFormat> TexturePixelFormats;
// Queued text, shared by all renderers; each renderer's construction pushes one empty item that
// stays at the bottom.
extern std::vector<TextItem> TextQueue;
// Fog kind: 1 vertex fog, 2 table fog, else table fog when the device has it.
extern int FogKind;

// Colours between 0xAARRGGBB and four floats 0..1.
plat::d3d::ColorValue ArgbToColorValue(uint32_t colour);
uint32_t ColorValueToArgb(const plat::d3d::ColorValue& c);

// The newest live renderer; each links to the next older one.
extern GfxD3D* RendererList;
// Millisecond clock value at the last Flip of any renderer.
extern uint32_t LastFlipTime;

// Name of a platform result code for log lines ("Unidentified Error" for unknown codes).
const char* DDErrorName(plat::d3d::Result code);
