// Shared helpers of the terrain engine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "resource/mfs.h"
#include "core/game_exit.h"
#include "support/support.h"
#include "terrain/pte.h"
#include "terrain/ptestream.h"

namespace terrain_test {

// The text a fatal engine error hands to the game ("FATAL ERROR, PTE: ...\n"), or "(none)".
inline std::string fatal_text(const std::function<void()>& f) {
    try {
        f();
    } catch (const GameExit& e) {
        EXPECT_EQ(e.exit_code, 1);
        return e.message;
    }
    return "(none)";
}

inline std::string fatal(const std::string& message) { return "FATAL ERROR, PTE: " + message + "\n"; }

// A game folder in a temporary folder (the working folder while the test runs), with the
// engine library PTE.RES in pte\ and the tools library TOOLS.RES in tools\.
class EngineFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("PTELOG");
        pte_stream_reset();
    }
    void TearDown() override {
        pteShutdown();
        MFScloseall();
        pteLogClose();
        pte_stream_reset();
        ::unsetenv("PTELOG");
    }
    // Writes kvlsetup.ini with the given [setup] lines and the two library definitions, and
    // reads the definitions.
    void setup(const std::string& setup_lines) {
        testsupport::write_file(dir / "kvlsetup.ini",
                                "[setup]\n" + setup_lines +
                                    "[RESOURCE]\narchive=PTE.RES\ndirectory=pte\\\ninclude=*.*\n"
                                    "archive=TOOLS.RES\ndirectory=tools\\\ninclude=*.*\n");
        std::string error;
        ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
    }
    void standard_setup() { setup("home=C:\\games\\terrain\ncdrom=D\nptefiles=PTE.RES\ntoolsres=TOOLS.RES\n"); }
    void engine_file(const std::string& name, const std::string& text) { testsupport::write_file(dir / ("pte/" + name), text); }
    void tools_file(const std::string& name, const std::string& text) { testsupport::write_file(dir / ("tools/" + name), text); }

    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
};

}  // namespace terrain_test
