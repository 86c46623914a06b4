// Shared by the window tests of the graphics engine: a renderer on the OpenGL back end in a
// window, reading the sample game folder that mkdata builds, and a camera looking at a point.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "gfx/GfxD3D.h"
#include "gfx/gfxmath.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"
#include "support/mkdata_suite.h"

namespace glfix {

// A view matrix for an eye looking at a point (left-handed, +Y up).
inline Matrix4 look_at(const Vector3& eye, const Vector3& at) {
    Vector3 fwd = at - eye;
    fwd.Normalize();
    Vector3 right = Vector3(0, 1, 0).Cross(fwd);
    right.Normalize();
    const Vector3 up = fwd.Cross(right);
    Matrix4 camera;
    camera.SetXAxis(right);
    camera.SetYAxis(up);
    camera.SetZAxis(fwd);
    camera.SetTranslation(eye);
    Matrix4 view;
    view.Invert(camera);
    return view;
}

// A window titled by the test and a renderer drawing into it, in the sample game folder.
class GlRendererSuite : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        enter_graphics_folder();
        std::string error;
        plat::WindowOptions o;
        o.title = title();
        window_ = plat::Window::create(o, &error);
        ASSERT_NE(window_, nullptr) << error;
        plat::d3d::use_gl_driver(window_->sdl());
        g_ = std::make_unique<GfxD3D>();
        ASSERT_EQ(g_->Initialize(nullptr, window_->handle()), 1);
    }
    void TearDown() override {
        if (g_) g_->Shutdown();
        g_.reset();
        plat::d3d::set_driver_factory(nullptr);
        DeviceEnum::FreeAll();
        leave_graphics_folder();
        window_.reset();
    }
    virtual const char* title() const = 0;

    std::unique_ptr<plat::Window> window_;
    std::unique_ptr<GfxD3D> g_;
};

}  // namespace glfix
