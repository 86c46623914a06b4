/*
 * Routes each text to the innermost live capture, or without one to standard error if the
 * environment asks for it.
 */
#include "platform/debugout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

DebugOutputCapture* g_capture = nullptr;

bool to_stderr() {
    // Evaluated once, at the first uncaptured text.
    static const bool on = [] {
        const char* v = std::getenv("KVL_DEBUG_OUTPUT");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

}  // namespace

void debug_output(std::string_view text) {
    if (g_capture) {
        g_capture->text_.append(text);
        return;
    }
    if (to_stderr()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

DebugOutputCapture::DebugOutputCapture() : previous_(g_capture) { g_capture = this; }
// Captures must end in reverse order of construction.
DebugOutputCapture::~DebugOutputCapture() { g_capture = previous_; }

}  // namespace plat
