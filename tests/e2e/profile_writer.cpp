// Writes prepared profiles into a game folder for the end-to-end cases:
//   kvl_profile_writer GAMEFOLDER STATE PROFILE...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/profile_fixture.h"
#include "support/support.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s GAMEFOLDER STATE PROFILE...\n", argv[0]);
        return 2;
    }
    testsupport::ScopedCwd cwd(argv[1]);
    // The lines the writer's table loaders log are not the game's.
    const bool had_log = std::filesystem::exists("kvlgendebug.log");
    for (int i = 3; i < argc; ++i) {
        std::string error;
        if (!testsupport::write_profile_fixture(argv[2], std::atoi(argv[i]), &error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
    }
    if (!had_log) std::filesystem::remove("kvlgendebug.log");
    return 0;
}
