// Look-ups over the player data that the management screens share.
#pragma once

#include <string>

// The number 0..80 of the first planet of the star chart whose name, star-station name or
// starbase name equals the text exactly; -1 when none.
int planet_index(const std::string& name);
