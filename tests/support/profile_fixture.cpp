#include "support/profile_fixture.h"

#include "core/flight_state.h"
#include "player/player.h"
#include "player/setup_paths.h"
#include "shell/restart.h"

namespace testsupport {

bool write_profile_fixture(const std::string& state, int profile, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (profile < 0 || profile > 9) return fail("profile " + std::to_string(profile) + " is not 0..9");
    if (home_folder().empty() && setup_paths_load() != 0) return fail("no home folder (kvlsetup.ini)");
    std::string name, region;
    if (state.rfind("quick:", 0) == 0) name = state.substr(6);
    else if (state.rfind("quick@", 0) == 0) region = state.substr(6);
    else if (state != "quick") return fail("unknown profile state '" + state + "'");
    if (state.size() == 6) return fail("profile state '" + state + "' names nothing");
    quick_player_create();
    if (!gamer) return fail("no player record");
    if (!name.empty()) gamer->Name = name;
    if (!region.empty()) gamer->StartRegion = region;
    ReturnScreen = kScreenFlight;
    const int result = gamer->SaveToFile(profile);
    player_record_destroy();
    if (result != 0) return fail("profile " + std::to_string(profile) + " could not be written");
    return true;
}

}  // namespace testsupport
