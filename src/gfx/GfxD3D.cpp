// GfxD3D: construction, device start-up and shutdown, scenes and presentation, cached render
// states and pass-throughs to the device.
#include "gfx/GfxD3D.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "gfx/DeviceEnum.h"
#include "gfx/gfxdebug.h"
#include "platform/clock.h"

namespace d3d = plat::d3d;

// Head of a list threaded through each renderer's next member. The constructor links a new
// renderer in front, MakeCurrent moves one to the front and the destructor unlinks it, so the head
// is always the current renderer.
GfxD3D* RendererList = nullptr;
uint32_t LastFlipTime = 0;
// Z-buffer formats of the last z-buffer creation.
std::vector<d3d::PixelFormat> ZBufferFormats;

namespace {

// Device render state driven by each RenderStateId, and whether the stored value is the device
// value minus one.
struct StateMapping {
    d3d::RenderState state;
    bool plusOne;
};
// ApplyStates reads this table with the index it uses for rstates, so the rows must stand in the
// order of RenderStateId. An identifier added without a row still compiles: the missing row is
// zero-filled and would drive the wrong device state.
constexpr StateMapping kStateMap[RS_COUNT] = {
    {d3d::RenderState::ZEnable, false},        {d3d::RenderState::FillMode, true},
    {d3d::RenderState::ZWriteEnable, false},   {d3d::RenderState::SrcBlend, true},
    {d3d::RenderState::DestBlend, true},       {d3d::RenderState::CullMode, true},
    {d3d::RenderState::ZFunc, true},           {d3d::RenderState::AlphaBlendEnable, false},
    {d3d::RenderState::FogEnable, false},      {d3d::RenderState::SpecularEnable, false},
    {d3d::RenderState::ColorKeyEnable, false}, {d3d::RenderState::ZBias, false},
    {d3d::RenderState::Clipping, false},       {d3d::RenderState::Lighting, false},
    {d3d::RenderState::Ambient, false},        {d3d::RenderState::ColorVertex, false},
    {d3d::RenderState::NormalizeNormals, false},
};

// Render states travel as 32-bit integers, so float settings such as the fog range are passed as
// their bit pattern: 0.5f becomes 0x3F000000, not 0. Copying the bytes avoids the undefined
// behaviour of reading a float through an integer pointer.
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Takes the pointer by reference and nulls it, so a second call does nothing and later null tests
// see that the object is gone. It drops one reference only; other holders keep theirs.
template <typename T>
void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

// The results are string literals: callers may keep them and must not free them. An unlisted code,
// success included, gives the default text, so call this only once a call has failed.
const char* DDErrorName(d3d::Result code) {
    switch (code) {
        case 0x80004001: return "DDERR_UNSUPPORTED";
        case 0x80004005: return "DDERR_GENERIC";
        case 0x8007000E: return "DDERR_OUTOFMEMORY";
        case 0x80070057: return "DDERR_INVALIDPARAMS";
        case 0x8876005F: return "DDERR_INCOMPATIBLEPRIMARY";
        case 0x88760064: return "DDERR_INVALIDCAPS";
        case 0x88760078: return "DDERR_INVALIDMODE";
        case 0x88760082: return "DDERR_INVALIDOBJECT";
        case 0x88760091: return "DDERR_INVALIDPIXELFORMAT";
        case 0x887600A0: return "DDERR_LOCKEDSURFACES";
        case 0x887600B4: return "DDERR_NOALPHAHW";
        case 0x887600D4: return "DDERR_NOCOOPERATIVELEVELSET";
        case 0x887600E1: return "DDERR_NOEXCLUSIVEMODE";
        case 0x887600E6: return "DDERR_NOFLIPHW";
        case 0x88760154: return "DDERR_NOZBUFFERHW";
        case 0x8876017C: return "DDERR_OUTOFVIDEOMEMORY";
        case 0x887601AE: return "DDERR_SURFACEBUSY";
        case 0x8876021C: return "DDERR_WASSTILLDRAWING";
        case 0x88760231: return "DDERR_INVALIDDIRECTDRAWGUID";
        case 0x88760232: return "DDERR_DIRECTDRAWALREADYCREATED";
        case 0x88760233: return "DDERR_NODIRECTDRAWHW";
        case 0x88760234: return "DDERR_PRIMARYSURFACEALREADYEXISTS";
        case 0x88760235: return "DDERR_NOEMULATION";
        case 0x8876024E: return "DDERR_UNSUPPORTEDMODE";
        case 0x88760306: return "D3DERR_VIEWPORTHASNODEVICE";
        case 0x88760816: return "D3DERR_ZBUFFER_NOTPRESENT";
        case 0x88760817: return "D3DERR_STENCILBUFFER_NOTPRESENT";
        default: return "Unidentified Error";
    }
}

// --- Construction ---

GfxD3D::GfxD3D(bool useSecondary) : useSecondaryDriver(useSecondary) {
    TextQueue.emplace_back();  // the empty bottom item
    // Linking in at the head makes a new renderer current at once, with no MakeCurrent call.
    next = RendererList;
    RendererList = this;
}

// Moves this renderer to the head and keeps the others in order: with A, B, C on the list,
// C.MakeCurrent() leaves C, A, B and returns A. Calling MakeCurrent on the returned renderer makes
// it current again. The walk holds the address of the link rather than a node, so no case for a
// predecessor is needed.
GfxD3D* GfxD3D::MakeCurrent() {
    GfxD3D* previous = RendererList;
    if (previous == this) return previous;
    GfxD3D** link = &RendererList;
    while (*link && *link != this) link = &(*link)->next;
    // The list stays as it was, and the caller gets the head just as on success.
    if (!*link) return previous;  // not on the list
    *link = next;
    next = RendererList;
    RendererList = this;
    return previous;
}

// Leaves the list first, so the renderer can no longer be found as current while its device
// objects go. The stack checks at the end change nothing; they report pushes that were never
// matched by a pop.
GfxD3D::~GfxD3D() {
    GfxD3D** link = &RendererList;
    while (*link && *link != this) link = &(*link)->next;
    assert(*link == this && "renderer not on the renderer list");
    if (*link) *link = next;
    if (!RendererList) TextQueue.clear();  // the queue outlives no renderer

    // A virtual call inside a destructor runs this class's own version, not that of a derived
    // class.
    Shutdown();

    for (size_t id = 0; id < rstates.size(); ++id) {
        const size_t entries = rstates[id].saved.size();
        // A balanced state stack is expected to hold exactly one entry here, while the matrix
        // stacks below are balanced when their top index is back at 0.
        if (entries != 1) {
            GfxLog.Write("States stack is not empty! item " + std::to_string(id) + " - " +
                         std::to_string(entries) + " entries left");
        }
    }
    if (projStack.top != 0) GfxLog.WriteInt("PM Stack is not empty! entries left: ", projStack.top);
    if (worldStack.top != 0) GfxLog.WriteInt("MWM Stack is not empty! entries left: ", worldStack.top);
    if (viewStack.top != 0) GfxLog.WriteInt("WVM Stack is not empty! entries left: ", viewStack.top);
}

// --- Device start-up and shutdown ---

int GfxD3D::Initialize(void* instance, void* window) {
    // Has to come before hWnd is replaced, because Shutdown resets the cooperative level on the
    // window of the earlier start.
    Shutdown();  // platform objects of an earlier start are released first
    hInstance = instance;
    hWnd = window;
    for (RenderStateRecord& r : rstates) {
        // -1 means "not set": ApplyStates skips a state whose value is -1. With applied also at
        // -1, the first real value of each state is sent, which a new device needs since it knows
        // nothing of what an earlier one was told.
        r.value = -1;
        r.applied = -1;
    }

    // The driver and device chosen by the device enumeration.
    DeviceEnum::EnsureEnumerated();
    DriverInfo* driverInfo = nullptr;
    DeviceInfo* deviceInfo = nullptr;
    if (DeviceEnum::GetSelected(&driverInfo, &deviceInfo) != 0 || !deviceInfo) {
        GfxLog.Write("No display device to start on");
        return -1;
    }
    deviceIndex = deviceInfo->index;
    hardwareDevice = deviceInfo->hardware;
    GfxLog.Write("Initalizing Direct3D using " + driverInfo->description + " " + driverInfo->name);
    lastResult = d3d::create_driver(&pDD);
    // From here on a failed step returns with the objects made so far still in the members. The
    // next Shutdown, from another Initialize or from the destructor, releases them.
    if (d3d::failed(lastResult)) {
        GfxLog.Write2("Failed DirectDrawCreateEx: ", DDErrorName(lastResult));
        return -1;
    }

    pDD->GetWindowRect(hWnd, presentRect);
    // Full screen takes its size from the requested mode, a window from its client area. Either
    // way width and height must be set before CreateSurfaces, which sizes the z-buffer and the
    // windowed target by them.
    if (fullScreen) {
        width = modeWidth;
        height = modeHeight;
        lastResult = pDD->SetCooperativeLevel(hWnd, d3d::kCoopExclusive | d3d::kCoopFullScreen);
        if (d3d::failed(lastResult)) {
            GfxLog.Write2("Failed SetCooperativeLevel: ", DDErrorName(lastResult));
            return -1;
        }
        bitsPerPixel = modeBitsPerPixel;
        GfxLog.Write("Setting Mode......");
        lastResult = pDD->SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                         static_cast<uint32_t>(bitsPerPixel));
        if (d3d::failed(lastResult)) {
            GfxLog.Write2("SetDisplayMode failed: ", DDErrorName(lastResult));
            return -1;
        }
    } else {
        d3d::Rect client;
        pDD->GetClientRect(hWnd, client);
        width = client.width();
        height = client.height();
        lastResult = pDD->SetCooperativeLevel(hWnd, d3d::kCoopNormal);
        if (d3d::failed(lastResult)) {
            GfxLog.Write("SetDisplayMode failed");
            return -1;
        }
    }

    // The device is created on pddsTarget, so the target, with its z-buffer attached, has to exist
    // first.
    if (CreateSurfaces() < 0) return -1;
    GfxLog.Write("Surfaces created");

    lastResult = pDD->CreateDevice(static_cast<uint32_t>(deviceIndex), pddsTarget, &pd3dDevice);
    if (d3d::failed(lastResult) || !pd3dDevice) {
        GfxLog.Fatal("Couldn't create d3d device");
        GfxLog.Write2("Error: ", DDErrorName(lastResult));
        return -1;
    }

    currentViewport = 0;
    Viewport full;
    full.width = width;
    full.height = height;
    full.fov = 60.0f;
    full.near = 0.001f;
    full.far = 20000.0f;
    SetViewport(0, full);
    SelectViewport(0);
    GfxLog.Write("Creating viewport");
    if (ApplyViewport() < 0) return -1;

    pd3dDevice->GetCaps(deviceCaps);
    SetInitialStates();

    clientRect = d3d::Rect{1, 1, width - 2, height - 2};
    Clear(d3d::kClearTarget | d3d::kClearZBuffer);

    TexturePixelFormats.clear();
    pd3dDevice->EnumTextureFormats(TexturePixelFormats);
    // Forgets any nesting left from an earlier run; otherwise the first BeginScene would not reach
    // the new device.
    sceneLevel = 0;
    return 1;
}

// Full screen makes one flip chain and draws into its back buffer. Windowed mode has a primary
// surface without back buffers and a separate off-screen target, which Flip copies to the screen.
// Returns 1, or -1 once the failure is logged.
int GfxD3D::CreateSurfaces() {
    GfxLog.Write("Creating primary surface");
    d3d::SurfaceDesc desc;
    if (fullScreen) {
        backBufferCount = modeBackBuffers;
        desc.caps = d3d::kCapsPrimarySurface | d3d::kCapsFlip | d3d::kCapsComplex | d3d::kCaps3DDevice;
        desc.back_buffer_count = static_cast<uint32_t>(backBufferCount);
        lastResult = pDD->CreateSurface(desc, &pddsPrimary);
        if (d3d::failed(lastResult)) {
            GfxLog.Write2("CreateSurface failed: ", DDErrorName(lastResult));
            return -1;
        }
        GfxLog.Write("CreateSurface done");
        lastResult = pddsPrimary->GetAttachedSurface(d3d::kCapsBackBuffer, &pddsTarget);
        if (d3d::failed(lastResult)) {
            GfxLog.Write(DDErrorName(lastResult));
            return -1;
        }
        GfxLog.Write("Get BackBuffer done");
    } else {
        desc.caps = d3d::kCapsPrimarySurface;
        lastResult = pDD->CreateSurface(desc, &pddsPrimary);
        if (d3d::failed(lastResult)) {
            GfxLog.Write2("Failed CreateSurface Primary: ", DDErrorName(lastResult));
            return -1;
        }
        if (CreateWindowedTarget() < 0) return -1;
    }
    return CreateZBuffer() < 0 ? -1 : 1;
}

// Reads width and height and overwrites pddsTarget, so callers set the size and release the old
// target beforehand, as OnResize does.
int GfxD3D::CreateWindowedTarget() {
    GfxLog.Write("Creating windowed target surface");
    d3d::SurfaceDesc target;
    target.width = static_cast<uint32_t>(width);
    target.height = static_cast<uint32_t>(height);
    target.caps = d3d::kCapsOffscreenPlain | d3d::kCaps3DDevice;
    lastResult = pDD->CreateSurface(target, &pddsTarget);
    if (d3d::failed(lastResult)) {
        GfxLog.Write2("Failed CreateSurface Target: ", DDErrorName(lastResult));
        return -1;
    }
    return 1;
}

int GfxD3D::CreateZBuffer() {
    ZBufferFormats.clear();
    GfxLog.Write("Creating Z buffer surface");
    lastResult = pDD->EnumZBufferFormats(ZBufferFormats);
    if (!d3d::failed(lastResult) && ZBufferFormats.empty()) {
        GfxLog.Write("Enum ZBuffers failed");
        return -1;
    }
    d3d::SurfaceDesc desc;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    // The z-buffer is asked for in video memory for a hardware device and in system memory for a
    // software one.
    desc.caps = d3d::kCapsZBuffer | (hardwareDevice ? d3d::kCapsVideoMemory : d3d::kCapsSystemMemory);
    desc.has_pixel_format = true;
    GfxLog.Write("Creating zbuffer");
    std::vector<d3d::PixelFormat> formats = ZBufferFormats;
    // Deepest format first: reported depths of 16, 32 and 24 bits are tried as 32, 24, 16. The
    // stable sort keeps the device's own order among formats of equal depth.
    std::stable_sort(formats.begin(), formats.end(),
                     [](const d3d::PixelFormat& a, const d3d::PixelFormat& b) { return a.bit_count > b.bit_count; });
    // Stands as the result when there is no format to try, so an empty loop counts as a failure.
    lastResult = d3d::kErrNoZBufferHw;
    for (const d3d::PixelFormat& f : formats) {
        desc.pixel_format = f;
        lastResult = pDD->CreateSurface(desc, &pddsZBuffer);
        if (lastResult != d3d::kErrInvalidPixelFormat) break;  // success, or a failure no format mends
    }
    if (d3d::failed(lastResult) || !pddsZBuffer) {
        GfxLog.Write(DDErrorName(lastResult));
        return -1;
    }
    GfxLog.Write("CreateSurface z-buffer done");
    // Attached to the target before the device is created on it, or is pointed at it by
    // SetRenderTarget in OnResize, so that the device finds both together.
    lastResult = pddsTarget->AddAttachedSurface(pddsZBuffer);
    if (d3d::failed(lastResult)) {
        GfxLog.Write2("Failed z-buffer AddAttachedSurface: ", DDErrorName(lastResult));
        return -1;
    }
    GfxLog.Write("Zbuffer attached");
    return 1;
}

// Releases in reverse order of creation: textures, device, surfaces, then the driver that made
// them. Each pointer is nulled, so calling it twice, or after a start that failed half way, is
// harmless. It always returns 0.
int GfxD3D::Shutdown() {
    if (pd3dDevice) SetTexture(-1, 0);
    ReleaseAllTextures();
    if (pd3dDevice) {
        // Release returns the references that remain. Anything above 0 means other code still
        // holds the device; that is logged and the pointer is dropped all the same.
        const uint32_t left = pd3dDevice->Release();
        pd3dDevice = nullptr;
        if (left != 0) GfxLog.Write("Error: D3DDevice object is still referenced!");
    }
    release(pddsZBuffer);
    release(pddsTarget);
    release(pddsPrimary);
    if (pDD) {
        if (fullScreen) pDD->RestoreDisplayMode();
        pDD->SetCooperativeLevel(hWnd, d3d::kCoopNormal);
        const uint32_t left = pDD->Release();
        pDD = nullptr;
        if (left != 0) {
            GfxLog.Write("Error: DDraw object is still referenced!");
            GfxLog.WriteInt("Number of DirectDraw refs outstanding:", left);
        }
    }
    return 0;
}

// The rectangle passed in is ignored; the current sizes are read from the window itself. Nothing
// happens in full screen, where the mode fixes the size, or before the device exists.
void GfxD3D::OnResize(const d3d::Rect&) {
    if (fullScreen || !pDD || !pd3dDevice) return;
    d3d::Rect client;
    pDD->GetClientRect(hWnd, client);
    d3d::Rect window;
    pDD->GetWindowRect(hWnd, window);
    presentRect = d3d::Rect{window.left, window.top, window.left + client.width(), window.top + client.height()};
    width = client.width();
    height = client.height();
    // Both surfaces go before new ones are made, because the create functions overwrite these
    // pointers without releasing them.
    release(pddsTarget);
    release(pddsZBuffer);
    CreateWindowedTarget();  // a failure is logged; the steps go on
    // Without a new target the z-buffer is not made either, and Flip skips its copy while
    // pddsTarget is null.
    if (pddsTarget) {
        CreateZBuffer();
        lastResult = pd3dDevice->SetRenderTarget(pddsTarget);
        if (d3d::failed(lastResult)) GfxLog.Write2("Failed SetRenderTarget: ", DDErrorName(lastResult));
        else GfxLog.Write("SetRenderTarget Done");
    }
    // Starting from a copy keeps the field of view and the near and far distances; only the
    // rectangle changes. The other viewports are left as they are.
    Viewport v = viewports[0];
    v.x = 0;
    v.y = 0;
    v.width = width;
    v.height = height;
    SetViewport(0, v);
    currentViewport = 0;
    SelectViewport(currentViewport);
    Clear(d3d::kClearTarget | d3d::kClearZBuffer);
}

// --- Scenes and presentation ---

void GfxD3D::BeginScene() {
    // Only the outermost pair reaches the device: two nested BeginScene and EndScene pairs make
    // one device scene. The level is counted even without a device, so the calls still balance.
    if (sceneLevel == 0 && pd3dDevice) pd3dDevice->BeginScene();
    ++sceneLevel;
}

void GfxD3D::EndScene() {
    --sceneLevel;
    if (sceneLevel == 0) {
        FlushText();  // queued text is drawn inside the scene it belongs to
        if (pd3dDevice) pd3dDevice->EndScene();
    }
}

// Clears only the current viewport's rectangle. Viewports measure y upwards from the bottom and
// the device downwards from the top, with viewport 0 taken as the full height: at 480 rows, a
// viewport with y 0 and height 100 clears rows 380 to 480.
void GfxD3D::Clear(uint32_t flags) {
    if (!pd3dDevice) return;
    const Viewport& v = viewports[currentViewport];
    d3d::Rect r;
    r.left = v.x;
    r.top = viewports[0].height - v.y - v.height;
    r.right = r.left + v.width;
    r.bottom = r.top + v.height;
    pd3dDevice->Clear(1, &r, flags, clearColour, clearDepth, clearStencil);
}

// Copies raw bytes, so value must point to a float for kind 2 and to a 32-bit integer for kinds 1
// and 4. A null pointer or another kind changes nothing. The value is used from the next Clear on.
void GfxD3D::SetClearValue(int kind, const void* value) {
    if (!value) return;
    switch (kind) {
        case 1: std::memcpy(&clearColour, value, sizeof clearColour); break;
        case 2: std::memcpy(&clearDepth, value, sizeof clearDepth); break;
        case 4: std::memcpy(&clearStencil, value, sizeof clearStencil); break;
        default: break;
    }
}

// Ends a frame: closes a scene left open, restores lost surfaces, presents, measures the frame
// time and then lets idle textures go.
void GfxD3D::Flip() {
    // The level is negative after one EndScene too many. The device scene is closed by then, so
    // only a positive level ends it here.
    if (sceneLevel != 0) {
        GfxLog.WriteInt("Begin/End block opened at Flip call. level: ", sceneLevel);
        // Close the scene the device still has open, so the next frame starts clean.
        if (sceneLevel > 0 && pd3dDevice) pd3dDevice->EndScene();
        sceneLevel = 0;
    }
    if (pddsPrimary && pddsPrimary->IsLost() == d3d::kErrSurfaceLost && pDD) pDD->RestoreAllSurfaces();
    if (pddsPrimary) {
        if (fullScreen) {
            pddsPrimary->Flip(d3d::kFlipWait | (modeVSync ? 0u : static_cast<uint32_t>(d3d::kFlipNoVSync)));
        } else if (pDD && pddsTarget) {
            d3d::Rect w, c;
            pDD->GetWindowRect(hWnd, w);
            pDD->GetClientRect(hWnd, c);
            // Finds the client area on screen from the two sizes, taking the side and bottom
            // borders as equal. A window from (100, 100) to (908, 734) with an 800 x 600 client
            // has a border of 4, giving left 104, right 904, bottom 730 and top 130. Measuring up
            // from the bottom leaves the caption out.
            const int border = (w.width() - c.width()) / 2;
            presentRect.left = w.left + border;
            presentRect.right = presentRect.left + c.width();
            presentRect.bottom = w.bottom - border;
            presentRect.top = presentRect.bottom - c.height();
            pddsPrimary->Blt(&presentRect, pddsTarget, nullptr, d3d::kBltWait);
        }
    }
    const uint32_t now = static_cast<uint32_t>(plat::clock_ms());
    // Unsigned subtraction stays right when the 32-bit clock wraps: from 0xFFFFFFFB to 5 is 10 ms,
    // or 0.01 s. LastFlipTime is shared, so with several renderers this is the time since any of
    // them last flipped.
    frameTime = static_cast<float>(now - LastFlipTime) * 0.001f;
    LastFlipTime = now;
    EvictIdleTextures();
}

// --- Render states ---

void GfxD3D::ApplyStates() {
    if (!pd3dDevice) return;
    for (size_t id = 0; id < rstates.size(); ++id) {
        RenderStateRecord& r = rstates[id];
        if (r.value == -1 || r.value == r.applied) continue;
        // A source blend stored as 1 is sent as 2, while a z-enable stored as 1 is sent as 1. The
        // record keeps the stored form, so the comparison above stays between like values.
        const uint32_t sent = static_cast<uint32_t>(r.value) + (kStateMap[id].plusOne ? 1u : 0u);
        pd3dDevice->SetRenderState(kStateMap[id].state, sent);
        r.applied = r.value;
    }
}

void GfxD3D::SetInitialStates() {
    GfxLog.Write("Setting initial d3d states");
    // The states set through SetState are recorded for ApplyStates; the calls on dev further down
    // reach the device at once. Values here are in stored form, so fill mode 2 goes out as 3 and z
    // function 3 as 4.
    SetState(RS_ZENABLE, SupportsWBuffer() ? 2 : 1);
    SetState(RS_FILLMODE, 2);
    SetState(RS_ZWRITEENABLE, 1);
    SetState(RS_SRCBLEND, 1);
    SetState(RS_DESTBLEND, 0);
    SetState(RS_CULLMODE, 1);
    SetState(RS_ZFUNC, 3);
    SetState(RS_ALPHABLENDENABLE, 0);
    SetState(RS_FOGENABLE, 0);
    SetState(RS_SPECULARENABLE, 0);
    SetState(RS_COLORKEYENABLE, 0);
    SetState(RS_ZBIAS, 0);
    SetState(RS_CLIPPING, 1);
    SetState(RS_LIGHTING, 0);
    SetState(RS_AMBIENT, 0x3F3F3F3F);
    SetState(RS_COLORVERTEX, 0);
    SetState(RS_NORMALIZENORMALS, 0);
    if (!pd3dDevice) return;

    d3d::Device& dev = *pd3dDevice;
    dev.SetRenderState(d3d::RenderState::TexturePerspective, 1);
    dev.SetRenderState(d3d::RenderState::DitherEnable, 1);
    dev.SetRenderState(d3d::RenderState::AlphaTestEnable, 1);
    dev.SetRenderState(d3d::RenderState::AlphaFunc, d3d::kCmpGreater);
    // Together with the greater-than test, a pixel of alpha 31 is dropped and one of alpha 32 is
    // drawn.
    dev.SetRenderState(d3d::RenderState::AlphaRef, 31);
    dev.SetRenderState(d3d::RenderState::ShadeMode, d3d::kShadeGouraud);

    d3d::Material material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    const float ambient = 63.0f / 255.0f, specular = 31.0f / 255.0f;
    material.ambient = {ambient, ambient, ambient, 0.0f};
    material.specular = {specular, specular, specular, 0.0f};
    dev.SetMaterial(material);

    // Only prepares the fog: RS_FOGENABLE was set to 0 above. Exponential fog works from the
    // density; the start and end distances matter to linear fog.
    dev.SetRenderState(d3d::RenderState::FogTableMode, d3d::kFogExp);
    dev.SetRenderState(d3d::RenderState::FogStart, float_bits(0.5f));
    dev.SetRenderState(d3d::RenderState::FogEnd, float_bits(0.8f));
    dev.SetRenderState(d3d::RenderState::FogColor, 0x00B0B0B0);
    dev.SetRenderState(d3d::RenderState::FogDensity, float_bits(0.001f));

    using TS = d3d::TextureStageState;
    struct StageState {
        uint32_t stage;
        TS type;
        uint32_t value;
    };
    // Stage 0 passes the texture's colour and alpha through unchanged, ignoring the diffuse
    // colour. The disabled colour operation of stage 1 ends the chain there, and its other
    // settings wait until something enables it.
    static const StageState kStages[] = {
        {0, TS::ColorArg1, d3d::kTaTexture},     {0, TS::ColorArg2, d3d::kTaDiffuse},
        {0, TS::ColorOp, d3d::kTopSelectArg1},   {0, TS::AlphaOp, d3d::kTopSelectArg1},
        {0, TS::TexCoordIndex, 0},               {0, TS::MinFilter, d3d::kTfLinear},
        {0, TS::MagFilter, d3d::kTfLinear},      {0, TS::Address, d3d::kTaddressWrap},
        {1, TS::ColorArg1, d3d::kTaTexture},     {1, TS::ColorArg2, d3d::kTaCurrent},
        {1, TS::ColorOp, d3d::kTopDisable},      {1, TS::TexCoordIndex, 1},
        {1, TS::MinFilter, d3d::kTfLinear},      {1, TS::MagFilter, d3d::kTfLinear},
        {1, TS::MipFilter, d3d::kMipNone},       {1, TS::Address, d3d::kTaddressWrap},
    };
    for (const StageState& st : kStages) dev.SetTextureStageState(st.stage, st.type, st.value);
    SetTextureStageState(0, static_cast<int>(TS::MagFilter), d3d::kTfLinear);
    SetTextureStageState(0, static_cast<int>(TS::MinFilter), d3d::kTfLinear);
    // The table has no mip filter for stage 0; it is set here alone.
    SetTextureStageState(0, static_cast<int>(TS::MipFilter), d3d::kMipLinear);
}

// Asks the device afresh instead of reading deviceCaps. False without a device or when the query
// fails, in which case SetInitialStates stores 1 for the z-enable state.
bool GfxD3D::SupportsWBuffer() {
    d3d::DeviceCaps caps;
    if (!pd3dDevice || d3d::failed(pd3dDevice->GetCaps(caps))) return false;
    return (caps.tri_raster_caps & d3d::kRasterWBuffer) != 0;
}

// --- Pass-throughs to the device ---

void GfxD3D::SetTextureFactor(uint32_t colour) {
    // Goes straight to the device, outside the rstates cache, so it takes effect without
    // ApplyStates and is lost when there is no device.
    if (pd3dDevice) pd3dDevice->SetRenderState(d3d::RenderState::TextureFactor, colour);
}

void GfxD3D::SetMaterial(const d3d::Material& material) {
    if (pd3dDevice) pd3dDevice->SetMaterial(material);
}

// Without a device out keeps whatever the caller had in it.
void GfxD3D::GetMaterial(d3d::Material& out) {
    if (pd3dDevice) pd3dDevice->GetMaterial(out);
}

void GfxD3D::SetTextureStageState(int stage, int type, uint32_t value) {
    // A negative stage would turn into a huge unsigned number in the cast, so it is dropped. The
    // type is passed on unchecked and must be a platform TextureStageState value.
    if (pd3dDevice && stage >= 0)
        pd3dDevice->SetTextureStageState(static_cast<uint32_t>(stage), static_cast<d3d::TextureStageState>(type), value);
}

// Stops in builds with assertions and does nothing when NDEBUG is defined.
void GfxD3D::NotImplemented(int) { assert(false && "NotImplemented"); }

