// The install settings of the player module: the home and CD folders from [setup] of
// kvlsetup.ini.
#pragma once

#include <optional>
#include <string>

// Reads [setup] with home= and cdrom= from kvlsetup.ini in the current folder. Returns 0, or 1
// when the file, the section or an entry is missing or empty (the reason goes to standard error
// and to the general debug log).
int setup_paths_load();
const std::string& home_folder();
// Why the game cannot use the home folder ("no such folder", "it is not a folder", or the
// system's reason it cannot be read); empty when it can.
std::string home_folder_problem();
const std::string& cdrom_folder();
void setup_paths_free();
// "<home>\<name>" when that file exists, else "<cd folder><name>" when that exists, else empty.
std::optional<std::string> data_file_locate(const std::string& name);
