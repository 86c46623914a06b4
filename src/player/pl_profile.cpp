#include "player/pl_profile.h"

#include <cstdint>
#include <limits>

#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "core/game_config.h"

void save_player_profile() {
    if (!gamer) return;
    const PlayerRecord& p = *gamer;
    auto& c = game_config();
    c.SetString("Name", p.Name.c_str());
    c.SetString("Sex", p.Sex ? "FEMALE" : "MALE");
    c.SetString("Race", race_text(p.Race));
    c.SetString("Rank", rank_text(p.Rank));
    c.SetString("Status", status_text(p.Status));
    c.SetString("Craft", craft_text(p.Craft));
    c.SetString("Caste", caste_text(p.Caste));
    c.SetString("Career", career_text(p.Career));
    c.SetString("SelfModel", p.SelfModel.c_str());
    c.SetString("AssetClass", p.AssetClass.c_str());
    c.SetString("AssetModel", p.AssetModel.c_str());
    c.SetString("AssetName", p.AssetName.c_str());
    c.SetString("PrimaryLaunchBase", p.PrimaryLaunchBase.c_str());
    c.SetString("PrimaryLaunchZone", p.PrimaryLaunchZone.c_str());
    c.SetString("Assignment", p.GameType == 1 ? "CAMPAIGN" : p.GameType == 0 ? "ROAM" : "ARCADE");
    c.SetString("ScenarioFile", p.ScenarioFile.c_str());
    c.SetString("DockLocation", p.DockLocation.c_str());
    c.SetString("StartRegion", p.StartRegion.c_str());
    c.SetString("Currentloc", p.CurrentLocation.c_str());
    c.SetString("Setnavpoint", p.NavPoint.c_str());
    c.SetString("Sethsdnavpoint", p.HsdNavPoint.c_str());
    c.SetInt("Fines", p.Fines);
    c.SetInt("Warrants", p.Warrants);
    c.SetInt("Salary", p.Salary);
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    c.SetInt("Finances", static_cast<int32_t>(p.Finances > kMax ? kMax : p.Finances < -kMax ? -kMax : p.Finances));
    c.SetInt("Experience", p.Experience);
    c.Save();
}

void PlayerRecord::TimeStep(int count) {
    // The crew and ship upkeep of a step belongs to the crew code; until it exists the steps
    // are only counted.
    if (count > 0) TimeStepsRun += count;
}
