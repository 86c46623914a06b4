// What the world step shares with the other mkdata steps.
#pragma once

#include <string>
#include <vector>

#include "regions/connect.h"

// The regions of a galaxy source (data/world/galaxy.txt); throws naming the file and line.
std::vector<RegionDesc> mkdata_galaxy_compile(const std::string& text);
