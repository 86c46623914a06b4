// Stand-ins for services other Parts build (see creation_pending.h).
#include "world/creation_pending.h"

#include "world/dynamic.h"

void cloak_fire_check(DynamicObject& obj) {
    if (obj.cloak == kCloakOn || obj.cloak == kCloakFadingIn) obj.cloak = kCloakFadingOut;
}
