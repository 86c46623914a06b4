/*
 * Reads standard input through stdio, where end of input counts as 0.
 */
#include "core/console.h"

#include <unistd.h>

#include <cstdio>

int console_key_wait() {
    if (!isatty(STDIN_FILENO)) return 0;
    const int c = std::getchar();
    return c == EOF ? 0 : c;
}
