// What the world step shares with the other mkdata steps.
#pragma once

#include <string>
#include <vector>

#include "regions/connect.h"
#include "world/class.h"

// The regions of a galaxy source (data/world/galaxy.txt); throws naming the file and line.
std::vector<RegionDesc> mkdata_galaxy_compile(const std::string& text);
// The classes of a class source (data/world/classes.txt) in file order, their kinds from the
// object source (data/world/objects.txt); throws naming the file and line.
std::vector<ClassDesc> mkdata_classes_compile(const std::string& objects_text, const std::string& classes_text);
