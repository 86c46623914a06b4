// Stand-ins for services other Parts build, used by object set-up and creation and by the
// restart. Each gives the least real behaviour until its owner lands; the lead removes this file
// (and creation_pending.cpp) when the owners' headers are merged.
#pragma once

#include <string_view>

#include "shell/types.h"

struct ModelGroup;
struct RegionObject;
struct DynamicObject;
struct RegionRecord;
class zqModel;

// stand-in until model groups and region loading lands: the loaded group of that model file
// (any case), else the model file loaded as a new group; null when it cannot be loaded.
ModelGroup* group_find(std::string_view name);
// stand-in until model groups and region loading lands: an object without a model gets a copy
// of its group's model when the group has one.
void dynamic_model_create(RegionObject* obj);
// stand-in until model groups and region loading lands: the model of a model group, or null.
zqModel* model_group_model(const ModelGroup* group);
// stand-in until model groups and region loading lands: frees the oldest group not kept
// (flag 8 is not kept by the stand-in list: every group is freed); 1 when one was freed.
int group_flush();
// stand-in until model groups and region loading lands: the region with that name (any case).
RegionRecord* region_find_by_name(std::string_view name);
// stand-in until model groups and region loading lands: appends the region to the live list and
// marks it loaded (no group file is read by the stand-in).
void region_load(RegionRecord* region, int create_craft, int place_craft);
// stand-in until model groups and region loading lands: unloads every region (objects freed
// unless they are fleet craft records), clears their flags, empties the live list.
void regions_reset();

// stand-in until cloaking lands: firing while cloaked drops the cloak.
void cloak_fire_check(DynamicObject& obj);
