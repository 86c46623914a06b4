/*
 * Builds fatal exit messages and statuses; null text becomes empty, since std::string must not be
 * built from null.
 */
#include "player/pl_fatal.h"

GameExit alloc_failed_error(const char* source, int line) {
    return {"Memory allocation failed at " + std::string(source ? source : "") + ", line " + std::to_string(line) + "\n",
            10};
}

GameExit assertion_failed_error(const char* expression) {
    return {"Assertion failed: " + std::string(expression ? expression : "") + "\n", 1};
}
