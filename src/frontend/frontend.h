// The management screens as the game shell enters them.
//
// Until the management screens land, frontend_enter shows nothing: the profiles screens (26,
// 27) make a new player record when there is none (as choosing "new player" would), the options
// screen answers with its leave-the-game choice (ActiveScreen 99), and every other screen is left
// at once for flight (ActiveScreen 20). The game log records each visit.
#pragma once

#include <cstdint>

void frontend_enter(uint16_t screen);
