// The player's identity keys in the settings, and the player-record services the management
// screens call while time passes.
#pragma once

// With a player, writes its identity keys (Name, Sex, Race, Rank, Status, Craft, Caste, Career,
// SelfModel, AssetClass, AssetModel, AssetName, PrimaryLaunchBase, PrimaryLaunchZone, Assignment,
// ScenarioFile, DockLocation, StartRegion, Currentloc, Setnavpoint, Sethsdnavpoint, Fines,
// Warrants, Salary, Finances, Experience) into the settings and saves them; nothing without one.
void save_player_profile();
