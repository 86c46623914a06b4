/*
 * Copies the current player's record into a set of named text and number keys, then asks the
 * destination to save them. The export knows its destination only through the writer interface, so
 * the same key list can go elsewhere. The overload without arguments supplies a writer backed by
 * the game's settings.
 */
#include "player/pl_profile.h"

#include <cstdint>

#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "core/game_config.h"

namespace {

// The game's settings file as the profile keys' destination.
struct SettingsKeys final : ProfileKeyWriter {
    void Text(const char* key, const char* value) override { game_config().SetString(key, value); }
    void Number(const char* key, int32_t value) override { game_config().SetInt(key, value); }
    void Save() override { game_config().Save(); }
};

// The "Assignment" text of a game type and arcade mode; null for an arcade mode without one.
const char* assignment_text(const PlayerRecord& p) {
    // Game types other than 0 and 1 go by the arcade mode: a restarted arcade game has type 2, and
    // mode 1 then gives "TRAINING ACADEMY".
    if (p.GameType == 0) return "ROAM";
    if (p.GameType == 1) return "CAMPAIGN";
    static const char* const kArcade[] = {"ZORORO REZURAZ", "TRAINING ACADEMY", "INSTANT ACTION"};
    return p.ArcadeMode >= 0 && p.ArcadeMode < 3 ? kArcade[p.ArcadeMode] : nullptr;
}

}  // namespace

int save_player_profile(ProfileKeyWriter& out) {
    // With no player nothing is written or saved, yet the result is 0 as after a full export.
    if (!gamer) return 0;
    const PlayerRecord& p = *gamer;
    out.Text("Name", p.Name.c_str());
    out.Text("Sex", p.Sex ? "FEMALE" : "MALE");
    // Worked out from the game clock: a new career's 5406540 minutes give 25 + 10 = 35.
    out.Number("Age", p.PlayerAge());
    out.Text("Race", race_text(p.Race));
    out.Text("Rank", rank_text(p.Rank));
    out.Text("Status", status_text(p.Status));
    out.Text("Craft", craft_text(p.Craft));
    out.Text("Caste", caste_text(p.Caste));
    out.Text("Career", career_text(p.Career));
    out.Text("SelfModel", p.SelfModel.c_str());
    out.Text("AssetClass", p.AssetClass.c_str());
    out.Text("AssetModel", p.AssetModel.c_str());
    out.Text("AssetName", p.AssetName.c_str());
    out.Text("PrimaryLaunchBase", p.PrimaryLaunchBase.c_str());
    out.Text("PrimaryLaunchZone", p.PrimaryLaunchZone.c_str());
    out.Text("ScenarioFile", p.ScenarioFile.c_str());
    out.Text("DockLocation", p.DockLocation.c_str());
    out.Text("StartRegion", p.StartRegion.c_str());
    out.Text("Currentloc", p.CurrentLocation.c_str());
    out.Text("Setnavpoint", p.NavPoint.c_str());
    out.Text("Sethsdnavpoint", p.HsdNavPoint.c_str());
    // Without a matching text the key is skipped, not blanked.
    if (const char* assignment = assignment_text(p)) out.Text("Assignment", assignment);
    out.Number("Fines", p.Fines);
    out.Number("Warrants", p.Warrants);
    out.Number("Salary", p.Salary);
    // Keeps the low 32 bits only: 3000000000 goes out as -1294967296.
    out.Number("Finances", static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(p.Finances))));
    out.Number("Experience", p.Experience);
    out.Save();
    return 0;
}

int save_player_profile() {
    SettingsKeys keys;
    return save_player_profile(keys);
}
