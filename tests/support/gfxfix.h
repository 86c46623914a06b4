// Fixtures for graphics-engine tests: the Null driver for every renderer started in a scope, and
// bitmap files served to the renderer's archives from memory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d/null/d3d_null.h"

namespace testsupport {

// Uses a Null driver made with the given options for every renderer started while it lives.
class NullDriverScope {
public:
    explicit NullDriverScope(plat::d3d::NullOptions options = {});
    ~NullDriverScope();
};

// Serves files by bare name as the renderer's two archives (main = library 1, supplemental = 2)
// and draws "random" numbers from a list (0 when it runs out), while it lives.
class GfxFiles {
public:
    GfxFiles();
    ~GfxFiles();
    std::map<std::string, std::vector<uint8_t>> main, supplemental;
    std::vector<int> random;  // drawn from the front
    std::vector<std::string> reads;  // "<library>:<name>" of every read asked for
};

}  // namespace testsupport
