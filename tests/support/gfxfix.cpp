/*
 * Installs process-wide graphics hooks in constructors and clears them in destructors, so a nested
 * scope would leave none installed, not the outer one's.
 */
#include "support/gfxfix.h"

#include "gfx/gfx.h"

namespace testsupport {

namespace d3d = plat::d3d;

NullDriverScope::NullDriverScope(d3d::NullOptions options) {
    d3d::set_driver_factory([options](d3d::Driver** out) { return d3d::create_null_driver(options, out); });
}
NullDriverScope::~NullDriverScope() { d3d::set_driver_factory(nullptr); }

GfxFiles::GfxFiles() {
    GfxShellServices s;
    s.open_archive = [](int, const char* name) { return std::string(name) == "RESLIB4.RES" ? 1 : 2; };
    s.close_all_archives = [] {};
    s.read_file = [this](int library, const char* name, std::vector<uint8_t>& out) {
        // Recorded before the lookup, so failed reads are listed too.
        reads.push_back(std::to_string(library) + ":" + name);
        auto& files = library == 1 ? main : supplemental;
        auto it = files.find(name);
        if (it == files.end()) return false;
        out = it->second;
        return true;
    };
    // With random = {3, 5} the calls give 3, 5, then 0.
    s.rand = [this] {
        if (random.empty()) return 0;
        const int v = random.front();
        random.erase(random.begin());
        return v;
    };
    gfx_set_shell_services(std::move(s));
}

// The services capture this, so they must go before the object does.
GfxFiles::~GfxFiles() { gfx_set_shell_services({}); }

}  // namespace testsupport
