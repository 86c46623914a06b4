// A window for the window tests with the OpenGL back end installed for every renderer started on
// it (the caller clears it with plat::d3d::set_driver_factory(nullptr) when done).
#pragma once

#include <memory>
#include <string>

#include "platform/d3d/gl/d3d_gl.h"
#include "platform/window.h"

namespace testsupport {

// The window of the size, or null with the reason in `error`.
inline std::unique_ptr<plat::Window> gl_window(const char* title, int width, int height, std::string& error) {
    plat::WindowOptions o;
    o.title = title;
    o.width = width;
    o.height = height;
    auto window = plat::Window::create(o, &error);
    if (window) plat::d3d::use_gl_driver(window->sdl());
    return window;
}

}  // namespace testsupport
