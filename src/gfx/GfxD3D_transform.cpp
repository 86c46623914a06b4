// GfxD3D: matrix stacks, viewports and projections.
#include <cmath>
#include <cstring>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"

using plat::d3d::TransformKind;

namespace {

// Keeps the projection, world and view matrices on three stacks and mirrors the current entry of
// each to the device when there is one. Load and Pop send the top entry out, while Get and
// Multiply prefer the device's answer and fall back on the stack's own copy. SetViewport turns
// stored settings into a projection by loading it on the projection stack and reading it back.
// SelectViewport later applies that saved projection together with the device rectangle.
plat::d3d::Matrix to_device(const Matrix4& m) {
    plat::d3d::Matrix d;
    std::memcpy(d.m, m.m, sizeof d.m);
    return d;
}

Matrix4 from_device(const plat::d3d::Matrix& d) {
    Matrix4 m;
    std::memcpy(m.m, d.m, sizeof m.m);
    return m;
}

Matrix4 from_raw(const float raw[16]) {
    Matrix4 m;
    std::memcpy(m.m, raw, sizeof m.m);
    return m;
}

}  // namespace

MatrixStack::MatrixStack(int capacity, const char* logName_, TransformKind kind_)
    : entries(static_cast<size_t>(capacity)), logName(logName_), kind(kind_) {}

// --- Stack operations shared by the three stacks ---

void GfxD3D::Load(MatrixStack& s, const Matrix4& m) {
    // The stack copy is written even without a device, so Get and Multiply still have a matrix to
    // work from.
    s.current() = m;
    if (pd3dDevice) pd3dDevice->SetTransform(s.kind, to_device(m));
}

void GfxD3D::Push(MatrixStack& s) {
    // The top index may reach capacity - 1 at most: with capacity 4, a push at top 3 is refused
    // and the stack stays as it was.
    if (s.top + 1 >= s.capacity()) {
        GfxLog.Write2(s.logName, " Stack Overflow!");
        return;
    }
    s.entries[static_cast<size_t>(s.top + 1)] = s.current();
    ++s.top;  // the device already holds this matrix
}

void GfxD3D::Pop(MatrixStack& s, bool logUnderflow) {
    // Entry 0 is never popped, so current() has an entry to return.
    if (s.top == 0) {
        if (logUnderflow) GfxLog.Write2(s.logName, " Stack Underflow!");
        return;
    }
    --s.top;
    // Push sends nothing, but here the device still holds the discarded matrix and must be given
    // the uncovered one.
    if (pd3dDevice) pd3dDevice->SetTransform(s.kind, to_device(s.current()));
}

void GfxD3D::Get(MatrixStack& s, Matrix4& out) {
    plat::d3d::Matrix d;
    if (pd3dDevice && pd3dDevice->GetTransform(s.kind, d) == plat::d3d::kOk) {
        out = from_device(d);
    } else {
        out = s.current();
    }
}

void GfxD3D::Multiply(MatrixStack& s, const Matrix4& m) {
    plat::d3d::Matrix d;
    // The device multiplies first and its product is read back, so both sides hold the same
    // rounding.
    if (pd3dDevice && pd3dDevice->MultiplyTransform(s.kind, to_device(m)) == plat::d3d::kOk &&
        pd3dDevice->GetTransform(s.kind, d) == plat::d3d::kOk) {
        s.current() = from_device(d);
    } else {
        // The new matrix goes on the left, the operand order of Direct3D's MultiplyTransform.
        s.current() = m * s.current();
    }
}

void GfxD3D::GetProjectionRaw(float out[16]) { Matrix4 m; GetProjection(m); std::memcpy(out, m.m, sizeof m.m); }
void GfxD3D::GetProjection(Matrix4& out) { Get(projStack, out); }
void GfxD3D::LoadProjectionRaw(const float m[16]) { Load(projStack, from_raw(m)); }
void GfxD3D::LoadProjection(const Matrix4& m) { Load(projStack, m); }
void GfxD3D::LoadProjectionIdentity() { Load(projStack, Matrix4()); }
void GfxD3D::PushProjection() { Push(projStack); }
void GfxD3D::PopProjection() { Pop(projStack, true); }

void GfxD3D::MultiplyWorld(const Matrix4& m) { Multiply(worldStack, m); }
void GfxD3D::LoadWorldIdentity() { Load(worldStack, Matrix4()); }
void GfxD3D::PushWorld() { Push(worldStack); }
void GfxD3D::PopWorld() { Pop(worldStack, true); }
void GfxD3D::GetWorldRaw(float out[16]) { Matrix4 m; GetWorld(m); std::memcpy(out, m.m, sizeof m.m); }
void GfxD3D::GetWorld(Matrix4& out) { Get(worldStack, out); }
void GfxD3D::LoadWorldRaw(const float m[16]) { Load(worldStack, from_raw(m)); }
void GfxD3D::LoadWorld(const Matrix4& m) { Load(worldStack, m); }

void GfxD3D::MultiplyView(const Matrix4& m) { Multiply(viewStack, m); }
void GfxD3D::GetViewRaw(float out[16]) { Matrix4 m; GetView(m); std::memcpy(out, m.m, sizeof m.m); }
void GfxD3D::GetView(Matrix4& out) { Get(viewStack, out); }
void GfxD3D::LoadViewRaw(const float m[16]) { Load(viewStack, from_raw(m)); }
void GfxD3D::LoadView(const Matrix4& m) { Load(viewStack, m); }
void GfxD3D::LoadViewIdentity() { Load(viewStack, Matrix4()); }
void GfxD3D::PushView() { Push(viewStack); }
void GfxD3D::PopView() { Pop(viewStack, false); }  // the view stack reports no underflow

// --- Viewports and projections ---

void GfxD3D::SetViewport(int index, const Viewport& r) {
    if (index < 0 || index > 7) return;
    Viewport& v = viewports[index];
    if (v.SameSettings(r)) return;
    // Copy the settings before computing scaleX, scaleY and projection; a later copy would
    // overwrite those derived fields.
    v = r;
    // SetPerspective and SetOrthographic read width and height for the aspect ratio, so both must
    // be set before either call.
    width = r.width;
    height = r.height;
    v.scaleX = static_cast<float>(1.0 / std::tan(static_cast<double>(r.fov * 0.01745329f)));
    // A viewport without height has no aspect; its scales stay 0 and it culls nothing sideways.
    v.scaleY = r.height > 0 ? static_cast<float>(r.width) * v.scaleX / static_cast<float>(r.height) : 0.0f;
    // For an orthographic viewport, fov carries the view width rather than an angle. Either call
    // replaces the current projection as a side effect.
    if (r.orthographic) SetOrthographic(r.fov, r.near, r.far);
    else SetPerspective(r.fov, r.near, r.far);
    GetProjection(v.projection);
}

void GfxD3D::SelectViewport(int index) {
    if (index < 0 || index > 7) return;
    currentViewport = index;
    ApplyViewport();
    LoadProjection(viewports[index].projection);
}

int GfxD3D::ApplyViewport() {
    const Viewport& v = viewports[currentViewport];
    plat::d3d::Viewport d;
    d.x = v.x;
    // Viewport y counts upwards from the bottom of viewport 0, device y downwards from the top.
    // With viewport 0 at height 480, a viewport at y 0 and height 100 starts at device row 380.
    d.y = viewports[0].height - v.y - v.height;
    d.width = v.width;
    d.height = v.height;
    d.min_z = 0.0f;
    d.max_z = 1.0f;
    lastResult = pd3dDevice ? pd3dDevice->SetViewport(d) : plat::d3d::kErrViewportHasNoDevice;
    if (plat::d3d::failed(lastResult)) {
        GfxLog.Write2("CreateViewport failed: ", DDErrorName(lastResult));
        return -1;
    }
    return 1;
}

void GfxD3D::SetPerspective(float fov, float nearZ, float farZ) {
    const double a = static_cast<double>(fov * 0.017453292f) / 2.0;
    // A degenerate depth range, field of view or render-target size loads the identity.
    if (std::fabs(farZ - nearZ) < 0.01f || std::fabs(std::sin(a)) < 0.01 || width <= 0 || height <= 0) {
        LoadProjectionIdentity();
        return;
    }
    // The cotangent of half the vertical angle: 90 degrees gives 1, and at 640x480 m[0] becomes
    // 0.75.
    const float c = static_cast<float>(std::cos(a) / std::sin(a));
    // Maps view depth to 0..1. With near 1 and far 101, q is 1.01 and m[14] is -1.01: depth 1
    // gives 0, depth 101 gives 101 / 101 = 1.
    const float q = farZ / (farZ - nearZ);
    Matrix4 p;
    // A default Matrix4 is the identity, and its leftover 1 in m[15] would be added to w.
    for (float& e : p.m) e = 0.0f;
    p.m[0] = c * static_cast<float>(height) / static_cast<float>(width);
    p.m[5] = c;
    p.m[10] = q;
    p.m[11] = 1.0f;
    p.m[14] = -nearZ * q;
    LoadProjection(p);
}

void GfxD3D::SetOrthographic(float w, float nearZ, float farZ) {
    // A zero view width, depth range or render-target size has no orthographic projection.
    if (w == 0.0f || nearZ == farZ || width <= 0 || height <= 0) {
        LoadProjectionIdentity();
        return;
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The height follows from the aspect ratio: width 200 on an 800x400 target gives height 100.
    LoadProjection(OrthographicMatrix(w, w / aspect, nearZ, farZ));
}
