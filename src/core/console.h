// The console the game was started from.
#pragma once

// Waits for one key typed on the console and returns it; returns 0 at once when standard input
// is not a terminal (a fatal report never hangs a game started by a script).
int console_key_wait();
