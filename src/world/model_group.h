// A model group: the model record of a model file (its name and radius) and, for a region's
// group, the objects it holds. Loading and finding groups belong to the group loader.
#pragma once

#include <cstdint>
#include <string>

struct RegionObject;

struct ModelGroup {
    std::string name;                 // model file name, used in log lines
    float radius = 0;                 // bounding radius of the model
    RegionObject* objects = nullptr;  // head of the group's object list (linked through next)
    int32_t object_counter = 0;       // objects of the region's lists counted against the group
};
