// Stand-ins for services other Parts build, used by object set-up and creation. Each gives the
// least real behaviour until its owner lands; the lead removes this file (and
// creation_pending.cpp) when the owners' code is merged.
#pragma once

struct DynamicObject;

// stand-in until cloaking lands: firing while cloaked drops the cloak.
void cloak_fire_check(DynamicObject& obj);
