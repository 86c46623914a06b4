// The debugger output: a side channel for diagnostic lines that the user never sees.
// Texts go to the standard error stream only when the environment variable KVL_DEBUG_OUTPUT is
// set to a non-empty value other than "0"; tests capture them instead.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Sends a text to the debugger output as it is (no line end is added).
void debug_output(std::string_view text);

// Collects everything sent to the debugger output while it lives (installs itself; nests).
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }
private:
    friend void debug_output(std::string_view text);
    std::string text_;
    DebugOutputCapture* previous_;
};

}  // namespace plat
