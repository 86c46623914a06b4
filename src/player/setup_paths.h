// The install settings of the player module: the home and CD folders from [setup] of
// kvlsetup.ini.
#pragma once

#include <string>

// Reads [setup] with home= and cdrom= from kvlsetup.ini in the current folder. Returns 0, or 1
// when the file, the section or an entry is missing (the reason goes to standard error).
int setup_paths_load();
const std::string& home_folder();
const std::string& cdrom_folder();
void setup_paths_free();
