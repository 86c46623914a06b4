// The player's profile keys in the settings, the arcade restart of the record, and the
// player-record services the management screens call while time passes.
#pragma once

#include <cstdint>

// Where the profile keys go: the settings' section "player" (text and number keys), then saved.
struct ProfileKeyWriter {
    virtual ~ProfileKeyWriter() = default;
    virtual void Text(const char* key, const char* value) = 0;
    virtual void Number(const char* key, int32_t value) = 0;
    virtual void Save() = 0;
};

// With a player, writes its 27 profile keys in this order: Name, Sex, Age, Race, Rank, Status,
// Craft, Caste, Career, SelfModel, AssetClass, AssetModel, AssetName, PrimaryLaunchBase,
// PrimaryLaunchZone, ScenarioFile, DockLocation, StartRegion, Currentloc, Setnavpoint,
// Sethsdnavpoint, Assignment (left out for an arcade mode other than 0..2), Fines, Warrants,
// Salary, Finances (its low 32 bits), Experience; then saves. Nothing without a player. Returns 0.
int save_player_profile(ProfileKeyWriter& out);
// The same into the game's settings file (kvlconfig.ini).
int save_player_profile();

// The scenario-file prefix of a career 0..5 ("cmdr", "pps", "pef", "mmi", "mef", "msf"); "" for
// any other career.
const char* scenario_prefix(int career);


// Rebuilds the record for an arcade restart: a new career of the same asset, scenario, places,
// self model, career and rank (arcade game type, the default name), the player's craft chosen by
// the asset class's kind; the old career log and flight save are deleted. Without a record: the
// assertion "gamer != 0". Returns 0.
int restart_player();
